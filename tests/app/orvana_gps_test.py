#!/usr/bin/env python3
"""orvana-gps against the fixture tool's own record of what it wrote."""
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

tool, fixtures = sys.argv[1], sys.argv[2]
failures = []


def run(*args, timeout=60):
    # Bytes, so that the reader's carriage returns stay visible.
    try:
        p = subprocess.run([tool, *args], capture_output=True, timeout=timeout)
    except subprocess.TimeoutExpired:
        return "timed out", "", ""
    return p.returncode, p.stdout.decode(), p.stderr.decode()


def check(cond, what):
    if not cond:
        failures.append(what)
        print("FAIL:", what)


for name, records in [("drive_moov_last.mp4", 10), ("drive_moov_first.mp4", 10), ("south_west.mp4", 5),
                      ("no_fix.mp4", 5), ("midnight.mp4", 5)]:
    rc, out, err = run(os.path.join(fixtures, name))
    check(rc == 0, f"{name}: exit {rc} ({err.strip()})")
    lines = out.splitlines()
    check(lines and lines[0] == f"# kind=mp4 accepted=yes records={records} duration_ms=-1",
          f"{name}: first line {lines[:1]}")
    with open(os.path.join(fixtures, os.path.splitext(name)[0] + ".csv")) as f:
        expected = f.read().splitlines()
    check(lines[1:] == expected, f"{name}: CSV differs from what the fixture tool wrote")

for name in ("no_gps.mp4", "gxyz_only.mp4"):
    rc, out, _ = run(os.path.join(fixtures, name))
    check(rc == 0 and out.splitlines()[0] == "# kind=mp4 accepted=yes records=0 duration_ms=-1",
          f"{name}: {rc} {out.splitlines()[:1]}")

# Transport streams: records from the telemetry stream, the duration known.
for name, records, csv in [("drive.ts", 10, "drive.csv"), ("south_west.ts", 5, "south_west.csv"),
                           ("sizes.ts", 4, "sizes.csv"), ("cut.ts", 8, "cut.csv"), ("short_3s.ts", 3, "short_3s.csv"),
                           ("no_registration.ts", 0, "no_registration.csv")]:
    rc, out, err = run(os.path.join(fixtures, name))
    check(rc == 0, f"{name}: exit {rc}")
    lines = out.splitlines()
    head = lines[0].split() if lines else []
    check(head[:4] == ["#", "kind=ts", "accepted=yes", f"records={records}"], f"{name}: first line {lines[:1]}")
    duration = int(head[4].split("=")[1]) if len(head) > 4 else -1
    check(duration > 0, f"{name}: duration {duration}")
    with open(os.path.join(fixtures, csv)) as f:
        check(lines[1:] == f.read().splitlines(), f"{name}: CSV differs from what the fixture tool wrote")
    check(err.startswith(f'Open File: "{os.path.join(fixtures, name)}" \r\n'), f"{name}: stderr {err[:80]!r}")

# Not a transport stream: the reader's two lines, no records; still a
# recording the viewer hands to libVLC.
rc, out, err = run(os.path.join(fixtures, "not_a_stream.ts"))
check(rc == 0 and out.splitlines()[0] == "# kind=ts accepted=yes records=0 duration_ms=0", f"not_a_stream: {rc} {out[:60]!r}")
check(err == f'Open File: "{os.path.join(fixtures, "not_a_stream.ts")}" \r\nInit Failed!\n', f"not_a_stream stderr {err!r}")

rc, out, err = run(os.path.join(fixtures, "cut_short.mp4"))
check(rc == 1, f"cut_short: exit {rc}")
check(out.startswith("# kind=mp4 accepted=no "), f"cut_short: {out[:60]!r}")
check(err.strip().startswith("orvana-gps:") and len(err.strip().splitlines()) == 1, f"cut_short stderr {err!r}")

rc, out, err = run("/nonexistent/clip.mp4")
check(rc == 1 and err.startswith("orvana-gps:"), f"missing file: {rc} {err!r}")
rc, _, _ = run()
check(rc == 2, f"no argument: exit {rc}")
rc, _, _ = run("--bogus", "x.mp4")
check(rc == 2, f"unknown option: exit {rc}")

rc, out, _ = run("--gpx", os.path.join(fixtures, "south_west.mp4"))
check(rc == 0, "gpx exit")
ns = {"g": "http://www.topografix.com/GPX/1/1"}
root = ET.fromstring(out)
check(root.get("version") == "1.1", "gpx version")
points = root.findall(".//g:trkpt", ns)
check(len(points) == 5, f"gpx points {len(points)}")
check(all(float(p.get("lat")) < 0 and float(p.get("lon")) < 0 for p in points), "south/west signs in gpx")
check(all(p.find("g:time", ns) is not None for p in points), "gpx times")
rc, out, _ = run(os.path.join(fixtures, "no_fix.mp4"), "--gpx")
check(rc == 0 and len(ET.fromstring(out).findall(".//g:trkpt", ns)) == 0, "no fix: no gpx points")

# What is no regular file under a recording's name is refused at once, by
# its type: exit 1, one line, nothing on standard output. A FIFO without a
# writer waited forever before; a device such as /dev/zero would be read
# forever.
scratch = tempfile.mkdtemp(prefix="orvana-gps-test-")
try:
    for ext in ("MP4", "ts"):
        kinds = {
            "fifo": lambda p: os.mkfifo(p),
            "folder": lambda p: os.mkdir(p),
            "socket": lambda p: socket.socket(socket.AF_UNIX).bind(p),
            "device": lambda p: os.symlink("/dev/zero", p),
            "link to a fifo": lambda p: os.symlink(os.path.join(scratch, f"fifo.{ext}"), p),
        }
        for kind, make in kinds.items():
            path = os.path.join(scratch, f"{kind.replace(' ', '_')}.{ext}")
            make(path)
            for args in ((path,), (path, "--gpx")):
                rc, out, err = run(*args, timeout=10)
                what = f"{kind} named .{ext} {args[1:]}"
                check(rc == 1, f"{what}: exit {rc}")
                check(out == "", f"{what}: stdout {out[:60]!r}")
                check(err == f"orvana-gps: {path} is not a regular file\n", f"{what}: stderr {err!r}")

    # A file with no byte is no recording the viewer plays.
    for name, kind in (("empty.MP4", "mp4"), ("empty.ts", "ts")):
        path = os.path.join(scratch, name)
        open(path, "wb").close()
        rc, out, err = run(path, timeout=10)
        check(rc == 1 and out.startswith(f"# kind={kind} accepted=no records=0 "), f"{name}: {rc} {out[:60]!r}")
        check(err.endswith(f"orvana-gps: {path} is not a recording the viewer plays\n"), f"{name}: stderr {err!r}")
    # A read error part-way is tried on a failing card in card_failure_test.
finally:
    shutil.rmtree(scratch, ignore_errors=True)

print("orvana-gps: all checks passed" if not failures else f"{len(failures)} checks failed")
sys.exit(1 if failures else 0)
