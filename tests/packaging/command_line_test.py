#!/usr/bin/env python3
"""The options of orvana and orvana-gps: output, streams and exit codes.

Run without a display: an option that reached the toolkit (or opened a
window) would fail with the toolkit's own error instead."""
import os
import subprocess
import sys
import tempfile

viewer, gps, version = sys.argv[1], sys.argv[2], sys.argv[3]
failures = []
env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}


def run(*args):
    p = subprocess.run(list(args), capture_output=True, timeout=20, env=env, cwd=tempfile.gettempdir())
    return p.returncode, p.stdout.decode(), p.stderr.decode()


def check(cond, what):
    if not cond:
        failures.append(what)
        print("FAIL:", what)


# (program, arguments, exit status, stdout test, stderr)
gps_usage = ("Usage: orvana-gps FILE [--format csv|gpx|kml]\n       orvana-gps --drives DIR [--format csv|gpx|kml]\n"
             "       orvana-gps --keep-tiles FILE|DIR\n")
viewer_unknown = "orvana: unrecognized option '{}'\nTry 'orvana --help' for more information.\n"
rows = [
    (viewer, ["--version"], 0, lambda o: o == f"orvana {version}\n", ""),
    (viewer, ["--help"], 0, lambda o: o.startswith("Usage: orvana [RECORDING]\n") and "--version" in o, ""),
    (viewer, ["--bogus"], 2, lambda o: o == "", viewer_unknown.format("--bogus")),
    (viewer, ["--"], 2, lambda o: o == "", viewer_unknown.format("--")),
    (viewer, ["--help=x"], 2, lambda o: o == "", viewer_unknown.format("--help=x")),
    (viewer, ["--Version"], 2, lambda o: o == "", viewer_unknown.format("--Version")),
    (gps, ["--version"], 0, lambda o: o == f"orvana-gps {version}\n", ""),
    (gps, ["--help"], 0, lambda o: o.startswith("Usage: orvana-gps FILE [--format csv|gpx|kml]\n")
     and "--format FORMAT" in o and "--gpx" in o and "--keep-tiles" in o, ""),
    (gps, ["x.mp4", "--help"], 0, lambda o: o.startswith("Usage: orvana-gps"), ""),
    (gps, ["--bogus", "x.mp4"], 2, lambda o: o == "",
     "orvana-gps: unrecognized option '--bogus'\n" + gps_usage + "Try 'orvana-gps --help' for more information.\n"),
    (gps, ["x.mp4", "--format", "kmz"], 2, lambda o: o == "",
     "orvana-gps: unknown format 'kmz'\n" + gps_usage + "Try 'orvana-gps --help' for more information.\n"),
    (gps, ["x.mp4", "--format"], 2, lambda o: o == "",
     gps_usage + "Try 'orvana-gps --help' for more information.\n"),
    (gps, [], 2, lambda o: o == "",
     gps_usage +
     "Try 'orvana-gps --help' for more information.\n"),
    (gps, ["--drives"], 2, lambda o: o == "",
     gps_usage +
     "Try 'orvana-gps --help' for more information.\n"),
]
for program, args, status, out_ok, err in rows:
    name = f"{os.path.basename(program)} {' '.join(args)}"
    rc, out, got_err = run(program, *args)
    check(rc == status, f"{name}: exit {rc}, not {status}")
    check(out_ok(out), f"{name}: stdout {out[:200]!r}")
    check(got_err == err, f"{name}: stderr {got_err!r}")

# Help lines fit a terminal.
for program in (viewer, gps):
    _, out, _ = run(program, "--help")
    check(all(len(line) <= 79 for line in out.splitlines()), f"{program} --help has lines over 79 columns")

# A single argument that does not start with "--" is a recording: without a
# display the toolkit fails to start (it does not answer as an option).
for argument in ("-h", "-", "recording.mp4", "./--help"):
    rc, out, err = run(viewer, argument)
    check(rc not in (0, 2) and "unrecognized option" not in err and not out.startswith("Usage"),
          f"orvana {argument}: taken as an option ({rc}, {err[:120]!r})")

print("command lines: all checks passed" if not failures else f"{len(failures)} checks failed")
sys.exit(1 if failures else 0)
