#!/usr/bin/env python3
"""orvana-gps --keep-tiles against the fake tile server program."""
import os
import re
import subprocess
import sys
import tempfile

gps, server_bin, fixtures = sys.argv[1], sys.argv[2], sys.argv[3]
failures = []


def check(cond, what):
    if not cond:
        failures.append(what)
        print("FAIL:", what)


def start_server():
    p = subprocess.Popen([server_bin, "--timeout=100"], stdout=subprocess.PIPE, text=True)
    line = p.stdout.readline().split()
    return p, line[1]


def run(env, *args):
    r = subprocess.run([gps, *args], env=env, capture_output=True, text=True, timeout=60)
    return r.returncode, r.stdout, r.stderr


with tempfile.TemporaryDirectory() as home:
    server, template = start_server()
    env = dict(os.environ, HOME=home, XDG_CACHE_HOME=home + "/cache", XDG_CONFIG_HOME=home + "/config",
               ORVANA_MAPS_TILE_SERVER=template)
    for name in ("ORVANA_MAPS_REGIONS", "ORVANA_MAPS_TILE_STORE_MB"):
        env.pop(name, None)
    store = home + "/cache/orvana/tiles.mbtiles"
    recording = os.path.join(fixtures, "south_west.mp4")

    rc, out, err = run(env, "--keep-tiles", recording)
    check(rc == 0, f"keep: status {rc}, {err[-300:]!r}")
    counts = re.findall(r"^(\d+) of (\d+) tiles$", err, re.M)
    check(counts and counts[-1][0] == counts[-1][1], f"progress lines {err[-200:]!r}")
    total = int(counts[-1][1]) if counts else 0
    check(0 < total <= 600, f"{total} tiles")
    check(out.startswith(f"kept {total} tiles along "), f"summary {out!r}")
    rows = subprocess.run(["sqlite3", store, "SELECT count(*), min(zoom_level), max(zoom_level) FROM tiles"],
                          capture_output=True, text=True, timeout=20).stdout.strip()
    check(rows.startswith(f"{total}|10|"), f"store rows {rows!r}")

    # Kept already: the second run asks the server nothing.
    server.terminate()
    asked = [l for l in server.communicate(timeout=20)[0].splitlines() if l.startswith("request\t")]
    check(len(asked) == total, f"{len(asked)} requests for {total} tiles")
    check(all(l.split("\t")[2].startswith("Orvana/") for l in asked), "User-Agent")
    rc, _, err = run(env, "--keep-tiles", recording)
    check(rc == 0, f"second keep with no server: status {rc}, {err[-200:]!r}")

    # The server gone and nothing stored: 1.
    os.remove(store)
    rc, _, err = run(env, "--keep-tiles", recording)
    check(rc == 1 and "cannot be reached" in err, f"no server: {rc} {err[-200:]!r}")

    rc, _, err = run(env, "--keep-tiles", os.path.join(fixtures, "no_fix.mp4"))
    check(rc == 1 and "no GPS fix" in err, f"no fix: {rc} {err!r}")
    rc, _, _ = run(env, "--keep-tiles", home + "/nothing-here.mp4")
    check(rc == 1, f"missing file: {rc}")
    for args in (["--keep-tiles"], ["--keep-tiles", recording, "--gpx"], ["--keep-tiles", recording, recording]):
        rc, _, _ = run(env, *args)
        check(rc == 2, f"{args}: {rc}")

sys.exit(1 if failures else 0)
