#!/usr/bin/env python3
"""orvana-gps against the fixture tool's own record of what it wrote."""
import calendar
import csv as csvlib
import math
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ET

tool, fixtures = sys.argv[1], sys.argv[2]
failures = []


def ddmm_degrees(v):
    d = math.trunc(v / 100)
    return d + (v - 100 * d) / 60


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

# --format: csv and gpx are the default output and --gpx to the byte; kml
# is the recording's track as a line with a start and an end, read back by
# gpsbabel point for point.
kml_ns = {"k": "http://www.opengis.net/kml/2.2"}
for name in ("south_west.mp4", "drive.ts", "no_fix.mp4"):
    path = os.path.join(fixtures, name)
    plain, gpx = run(path), run(path, "--gpx")
    for fmt, same in (("csv", plain), ("CSV", plain), ("gpx", gpx), ("Gpx", gpx)):
        check(run(path, "--format", fmt) == same and run("--format", fmt, path) == same, f"{name} --format {fmt}")
    rc, out, err = run(path, "--format", "kml")
    check(rc == 0, f"{name} --format kml: exit {rc} {err[:100]!r}")
    root = ET.fromstring(out)
    lines = root.findall(".//k:LineString/k:coordinates", kml_ns)
    pins = [p.findtext("k:name", namespaces=kml_ns) for p in root.findall(".//k:Placemark", kml_ns)
            if p.find("k:Point", kml_ns) is not None]
    with open(os.path.join(fixtures, os.path.splitext(name)[0] + ".csv")) as f:
        rows = [r for r in csvlib.DictReader(f) if r["status"] == "A"]
    if not rows:
        check(not lines and not pins, f"{name} kml: placemarks without a fix")
        continue
    check(len(lines) == 1 and pins == ["Start", "End"], f"{name} kml: {len(lines)} lines, pins {pins}")
    # The map's places: an MP4's stored values as they are, a stream's with
    # the hemisphere's sign.
    want = []
    for r in rows:
        lat, lon = ddmm_degrees(float(r["lat_ddmm"])), ddmm_degrees(float(r["lon_ddmm"]))
        if name.endswith(".ts"):
            lat, lon = (lat if r["lat_hemi"] == "N" else -lat), (lon if r["lon_hemi"] == "E" else -lon)
        want.append((lat, lon))
    got = [tuple(reversed([float(v) for v in c.split(",")])) for c in lines[0].text.split()]
    check(len(got) == len(want) and all(abs(a - b) < 1e-6 for g, w in zip(got, want) for a, b in zip(g, w)),
          f"{name} kml: line {got[:2]} against {want[:2]}")
    if shutil.which("gpsbabel"):
        with tempfile.NamedTemporaryFile("w", suffix=".kml", delete=False) as f:
            f.write(out)
        try:
            p = subprocess.run(["gpsbabel", "-t", "-i", "kml", "-f", f.name, "-o", "unicsv", "-F", "-"],
                               capture_output=True, text=True, timeout=60)
        finally:
            os.unlink(f.name)
        babel = [tuple(float(v) for v in row[1:3]) for row in csvlib.reader(p.stdout.splitlines()[1:])]
        check(p.returncode == 0 and len(babel) == len(want)
              and all(abs(a - b) < 1e-6 for g, w in zip(babel, want) for a, b in zip(g, w)),
              f"{name} kml through gpsbabel: {babel[:2]} {p.stderr[:200]}")
for args in (("--format",), ("--format", "kmz"), ("--format", ""), ("--gpx", "--format", "kml"),
             ("--format", "csv", "--format", "gpx")):
    rc, out, err = run(os.path.join(fixtures, "drive.ts"), *args, timeout=10)
    check(rc == 2 and out == "" and "Usage: orvana-gps" in err, f"{args}: {rc} {err[:80]!r}")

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

# --drives DIR: the figures worked out here from the fixture tool's own CSV
# of each recording.
R = 6371008.8


def haversine(a, b):
    p1, p2 = math.radians(a[0]), math.radians(b[0])
    dp, dl = p2 - p1, math.radians(b[1] - a[1])
    h = math.sin(dp / 2) ** 2 + math.cos(p1) * math.cos(p2) * math.sin(dl / 2) ** 2
    return 2 * R * math.asin(math.sqrt(min(1.0, h)))


def ddmm(v):
    d = math.trunc(v / 100)
    return d + (v - 100 * d) / 60


def expected_figures(csv_path, kind):
    fixes = []
    with open(csv_path) as f:
        for row in list(csvlib.DictReader(f)):
            if row["status"] != "A":
                continue
            lat, lon = float(row["lat_ddmm"]), float(row["lon_ddmm"])
            if kind == "ts":
                lat = lat if row["lat_hemi"] == "N" else -lat
                lon = lon if row["lon_hemi"] == "E" else -lon
            t = calendar.timegm(time.strptime(row["date"] + " " + row["time"], "%Y-%m-%d %H:%M:%S"))
            fixes.append((ddmm(lat), ddmm(lon), t))
    dist = counted = top = 0.0
    for a, b in zip(fixes, fixes[1:]):
        step = b[2] - a[2]
        if step <= 0:
            continue
        m = haversine(a, b)
        kmh = m / step * 3.6
        if kmh > 300:
            continue
        dist, counted, top = dist + m, counted + step, max(top, kmh)
    return len(fixes), dist, top, (dist / counted * 3.6 if counted else 0.0)


folder = tempfile.mkdtemp(prefix="orvana-gps-drives-")
try:
    # Scanner order is byte order: the first two make one drive, the
    # midnight recording (months later) a second; no_gps.mp4 has no fix nor
    # a time in its name and joins it; the stream after it lies months
    # before, out of order, which starts no drive. The FIFO is no plain
    # file and gets no row; the empty file gets one with nothing read.
    names = ["a_drive.mp4", "b_drive.ts", "c_midnight.mp4", "d_no_gps.mp4", "e_south_west.ts", "g_empty.ts"]
    sources = ["drive_moov_last.mp4", "drive.ts", "midnight.mp4", "no_gps.mp4", "south_west.ts"]
    for name, source in zip(names, sources):
        os.symlink(os.path.abspath(os.path.join(fixtures, source)), os.path.join(folder, name))
    os.mkfifo(os.path.join(folder, "f_fifo.MP4"))
    open(os.path.join(folder, "g_empty.ts"), "wb").close()
    open(os.path.join(folder, "notes.txt"), "w").close()
    rc, out, err = run("--drives", folder, timeout=30)
    check(rc == 0, f"--drives: exit {rc} ({err.strip()[:200]})")
    lines = out.splitlines()
    check(lines[:1] == ["drive,recording,records,fixes,distance_m,duration_s,max_kmh,avg_kmh"],
          f"--drives: header {lines[:1]}")
    rows = list(csvlib.reader(lines[1:]))
    check([r[1] for r in rows] == names, f"--drives: recordings {[r[1] for r in rows]}")
    check([r[0] for r in rows] == ["1", "1", "2", "2", "2", "2"], f"--drives: drives {[r[0] for r in rows]}")
    csvs = {"a_drive.mp4": ("drive.csv", "mp4"), "b_drive.ts": ("drive.csv", "ts"),
            "c_midnight.mp4": ("midnight.csv", "mp4"), "e_south_west.ts": ("south_west.csv", "ts")}
    for r in rows:
        if r[1] in csvs:
            fixes, dist, top, avg = expected_figures(os.path.join(fixtures, csvs[r[1]][0]), csvs[r[1]][1])
            check(int(r[3]) == fixes and abs(float(r[4]) - dist) <= 0.051 and abs(float(r[6]) - top) <= 0.0051
                  and abs(float(r[7]) - avg) <= 0.0051, f"--drives: {r} against {fixes} {dist:.2f} {top:.3f} {avg:.3f}")
        elif r[1] in ("g_empty.ts", "d_no_gps.mp4"):
            check(r[2:5] == ["0", "0", "0.0"], f"--drives: {r}")
    check(re.fullmatch(r"\d+\.\d{1}", rows[0][4]) and re.fullmatch(r"\d+\.\d{3}", rows[0][5])
          and re.fullmatch(r"\d+\.\d{2}", rows[0][6]), f"--drives: number forms {rows[0]}")

    # The GPX: a track per drive, a segment per recording with fixes, each
    # point with its time; read back by a program people use on it.
    rc, gpx_text, err = run("--drives", folder, "--gpx", timeout=30)
    check(rc == 0, f"--drives --gpx: exit {rc}")
    root = ET.fromstring(gpx_text)
    tracks = root.findall("g:trk", ns)
    check(len(tracks) == 2, f"--drives --gpx: {len(tracks)} tracks")
    segments = [len(t.findall("g:trkseg", ns)) for t in tracks]
    check(segments == [2, 2], f"--drives --gpx: segments {segments}")
    points = root.findall(".//g:trkpt", ns)
    check(len(points) == 10 + 10 + 5 + 5 and all(p.find("g:time", ns) is not None for p in points),
          f"--drives --gpx: {len(points)} points")
    if shutil.which("gpsbabel"):
        gpx_path = os.path.join(folder, "drives.gpx.out")
        with open(gpx_path, "w") as f:
            f.write(gpx_text)
        p = subprocess.run(["gpsbabel", "-t", "-i", "gpx", "-f", gpx_path, "-o", "unicsv",
                            "-F", "-"], capture_output=True, text=True, timeout=60)
        check(p.returncode == 0 and len(p.stdout.splitlines()) == 1 + 30,
              f"gpsbabel read {len(p.stdout.splitlines())} lines: {p.stderr[:200]}")

    # --format on drives: csv and gpx as before; kml a line per drive with
    # every fix of its recordings, and its start and end.
    check(run("--drives", folder, "--format", "csv", timeout=30)[1] == out, "--drives --format csv")
    check(run("--drives", folder, "--format", "gpx", timeout=30)[1] == gpx_text, "--drives --format gpx")
    rc, kml_text, err = run("--drives", folder, "--format", "kml", timeout=30)
    check(rc == 0, f"--drives --format kml: exit {rc}")
    kml = ET.fromstring(kml_text)
    lines = kml.findall(".//k:LineString/k:coordinates", kml_ns)
    check([len(c.text.split()) for c in lines] == [20, 10], f"--drives kml: lines {[len(c.text.split()) for c in lines]}")
    trkpts = [(p.get("lon") + "," + p.get("lat")) for p in points]
    check(" ".join(c.text for c in lines).split() == trkpts, "--drives kml: the line's places are the gpx points")
    pins = [p.findtext("k:name", namespaces=kml_ns) for p in kml.findall(".//k:Placemark", kml_ns)
            if p.find("k:Point", kml_ns) is not None]
    check(pins == ["Start", "End", "Start", "End"], f"--drives kml: pins {pins}")

    # Errors: a folder that cannot be read, and the usage.
    rc, out, err = run("--drives", os.path.join(folder, "missing"), timeout=10)
    check(rc == 1 and out == "" and "cannot read the folder" in err, f"--drives missing: {rc} {err!r}")
    for args in (("--drives",), ("--drives", folder, "x.mp4"), ("--drives", folder, "--drives", folder)):
        rc, out, err = run(*args, timeout=10)
        check(rc == 2 and out == "" and err.startswith("Usage: orvana-gps"), f"{args}: {rc} {err[:60]!r}")
finally:
    shutil.rmtree(folder, ignore_errors=True)

print("orvana-gps: all checks passed" if not failures else f"{len(failures)} checks failed")
sys.exit(1 if failures else 0)
