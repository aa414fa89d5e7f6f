#!/usr/bin/env python3
"""orvana-export and its evidence subcommand: options, exit codes, what a
refused input leaves (nothing) and what a package run prints.

export_command_test.py ORVANA_EXPORT FIXTURES VERSION"""
import os
import shutil
import subprocess
import sys
import tempfile

program, fixtures, version = sys.argv[1], sys.argv[2], sys.argv[3]
failures = []


def run(*args, cwd=None):
    p = subprocess.run([program, *args], capture_output=True, timeout=120, cwd=cwd or tempfile.gettempdir())
    return p.returncode, p.stdout.decode(errors="replace"), p.stderr.decode(errors="replace")


def check(cond, what):
    if not cond:
        failures.append(what)
        print("FAIL:", what)


work = tempfile.mkdtemp(prefix="export_command_")
try:
    rec = os.path.join(work, "d01_2024-05-01-15-30-02.mp4")
    ts = os.path.join(work, "drive.ts")
    shutil.copy(os.path.join(fixtures, "drive_moov_last.mp4"), rec)
    shutil.copy(os.path.join(fixtures, "drive.ts"), ts)
    out = os.path.join(work, "out")
    os.mkdir(out)
    os.mkfifo(os.path.join(work, "fifo.mp4"))

    usage = "Try 'orvana-export --help' for more information.\n"
    evidence_usage = "Try 'orvana-export evidence --help' for more information.\n"
    # (arguments, exit status, stdout test, stderr test)
    rows = [
        (["--version"], 0, lambda o: o == f"orvana-export {version}\n", lambda e: e == ""),
        (["--help"], 0, lambda o: o.startswith("Usage: orvana-export clip") and "evidence FILE..." in o,
         lambda e: e == ""),
        (["evidence", "--help"], 0, lambda o: o.startswith("Usage: orvana-export evidence") and "--zip" in o,
         lambda e: e == ""),
        ([], 2, lambda o: o == "", lambda e: e.endswith(usage)),
        (["bogus"], 2, lambda o: o == "", lambda e: e.startswith("orvana-export: unknown command 'bogus'")),
        (["--bogus"], 2, lambda o: o == "", lambda e: e.startswith("orvana-export: unrecognized option '--bogus'")),
        (["evidence"], 2, lambda o: o == "", lambda e: e.endswith(evidence_usage)),
        (["evidence", rec], 2, lambda o: o == "", lambda e: e.endswith(evidence_usage)),
        (["evidence", "-o", out], 2, lambda o: o == "", lambda e: e.endswith(evidence_usage)),
        (["evidence", rec, "-o"], 2, lambda o: o == "", lambda e: e.endswith(evidence_usage)),
        (["evidence", rec, "-o", out, "--bogus"], 2, lambda o: o == "",
         lambda e: e.startswith("orvana-export: unrecognized option '--bogus'")),
        (["evidence", rec, "-o", out, "--from", "abc"], 2, lambda o: o == "", lambda e: e.endswith(evidence_usage)),
        (["evidence", rec, "-o", out, "--from", "-1"], 2, lambda o: o == "", lambda e: e.endswith(evidence_usage)),
        (["evidence", rec, "-o", out, "--from", "nan"], 2, lambda o: o == "", lambda e: e.endswith(evidence_usage)),
        (["evidence", rec, "-o", out, "--from", "5", "--to", "5"], 2, lambda o: o == "",
         lambda e: e.endswith(evidence_usage)),
        (["evidence", rec, "-o", out, "-o", out], 2, lambda o: o == "", lambda e: e.endswith(evidence_usage)),
        # Refused inputs: exit 1, nothing written.
        (["evidence", os.path.join(work, "missing.mp4"), "-o", out], 1, lambda o: o == "",
         lambda e: e == f"orvana-export: cannot read {work}/missing.mp4\n"),
        (["evidence", rec, os.path.join(work, "fifo.mp4"), "-o", out], 1, lambda o: o == "",
         lambda e: e == f"orvana-export: {work}/fifo.mp4 is not a regular file\n"),
        (["evidence", os.path.join(fixtures, "cut_short.mp4"), "-o", out], 1, lambda o: o == "",
         lambda e: e.endswith("cut_short.mp4 is not a recording the viewer plays\n")),
        (["evidence", rec, "--still", os.path.join(work, "gone.png"), "-o", out], 1, lambda o: o == "",
         lambda e: e == f"orvana-export: cannot read {work}/gone.png\n"),
        (["evidence", rec, "-o", os.path.join(work, "no_such_folder")], 1, lambda o: o == "",
         lambda e: "no_such_folder is no folder" in e),
    ]
    for args, status, out_ok, err_ok in rows:
        name = "orvana-export " + " ".join(a.replace(work, "W") for a in args)
        rc, o, e = run(*args)
        check(rc == status, f"{name}: exit {rc}, not {status} ({e.strip()[:200]})")
        check(out_ok(o), f"{name}: stdout {o[:200]!r}")
        check(err_ok(e), f"{name}: stderr {e[:200]!r}")
        check(os.listdir(out) == [], f"{name}: left {os.listdir(out)}")

    _, help_text, _ = run("--help")
    _, evidence_help, _ = run("evidence", "--help")
    check(all(len(line) <= 79 for line in (help_text + evidence_help).splitlines()), "--help lines over 79 columns")

    # A package named by the first recording's time, then _2 beside it.
    for suffix in ("", "_2"):
        rc, o, e = run("evidence", rec, ts, "-o", out, "--zip", "--from", "1", "--to", "4")
        name = "Evidence_20240501_153002" + suffix
        check(rc == 0, f"package{suffix}: exit {rc} ({e.strip()[:300]})")
        lines = o.splitlines()
        check(lines[:2] == [f"folder: {out}/{name}", f"zip: {out}/{name}.zip"], f"package{suffix}: {lines[:2]}")
        files = [line[len("file: "):] for line in lines[2:] if line.startswith("file: ")]
        check(len(files) == len(lines) - 2 and files[-1:] == ["SHA256SUMS"], f"package{suffix}: {lines}")
        for f in ("recordings/d01_2024-05-01-15-30-02.mp4", "recordings/drive.ts", "track.gpx", "report.html"):
            check(f in files, f"package{suffix}: no {f} in {files}")
        p = subprocess.run(["sha256sum", "--strict", "-c", "SHA256SUMS"], cwd=os.path.join(out, name),
                           capture_output=True, timeout=60)
        check(p.returncode == 0, f"package{suffix}: sha256sum -c: {p.stdout.decode()[-300:]}")
    check(sorted(os.listdir(out)) == ["Evidence_20240501_153002", "Evidence_20240501_153002.zip",
                                      "Evidence_20240501_153002_2", "Evidence_20240501_153002_2.zip"],
          f"the folder holds {sorted(os.listdir(out))}")

    # No time in the name: the package is named by the current time.
    out2 = os.path.join(work, "out2")
    os.mkdir(out2)
    rc, o, e = run("evidence", ts, "-o", out2)
    made = os.listdir(out2)
    check(rc == 0 and len(made) == 1 and len(made[0]) == len("Evidence_20240501_083000")
          and made[0].startswith("Evidence_20") and made[0][17] == "_", f"named by now: {rc} {made} {e[:200]}")
finally:
    shutil.rmtree(work, ignore_errors=True)

print("orvana-export: all checks passed" if not failures else f"{len(failures)} checks failed")
sys.exit(1 if failures else 0)
