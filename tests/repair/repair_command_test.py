#!/usr/bin/env python3
"""orvana-export repair as a user runs it: options, exit codes, the default
output folder below the pictures folder, what a refusal leaves (nothing),
and a repaired copy that cvlc plays to its end.

repair_command_test.py ORVANA_EXPORT FIXTURES"""
import hashlib
import json
import os
import shutil
import subprocess
import sys
import tempfile

program, fixtures = sys.argv[1], sys.argv[2]
failures = []


def run(*args, env=None):
    p = subprocess.run([program, *args], capture_output=True, timeout=120,
                       cwd=tempfile.gettempdir(), env=env)
    return p.returncode, p.stdout.decode(errors="replace"), p.stderr.decode(errors="replace")


def check(cond, what):
    if not cond:
        failures.append(what)
        print("FAIL:", what)


def tree(root):
    return sorted(os.path.relpath(os.path.join(d, f), root)
                  for d, _, files in os.walk(root) for f in files)


def digest(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


with open(os.path.join(fixtures, "cut_recordings.json")) as f:
    expected = json.load(f)["recordings"]

work = tempfile.mkdtemp(prefix="repair_command_")
try:
    # A card folder: the cut recording beside a healthy one of the camera.
    card = os.path.join(work, "card")
    os.mkdir(card)
    cut = os.path.join(card, "20240501_083010_0002.MP4")
    shutil.copy(os.path.join(fixtures, "drive_moov_last.mp4"), os.path.join(card, "20240501_083000_0001.MP4"))
    shutil.copy(os.path.join(fixtures, "cut_in_video.mp4"), cut)
    before = {name: digest(os.path.join(card, name)) for name in os.listdir(card)}
    out = os.path.join(work, "out")
    os.mkdir(out)
    usage = "Try 'orvana-export repair --help' for more information.\n"

    # Usage errors: 2, nothing printed on standard output, nothing made.
    for args in (["repair"], ["repair", "-o"], ["repair", cut, "--reference"], ["repair", cut, "--bogus"],
                 ["repair", cut, cut], ["repair", cut, "-o", "a", "-o", "b"]):
        code, o, e = run(*args)
        check(code == 2 and o == "" and e.endswith(usage), "usage error %r: %d %r %r" % (args, code, o, e))

    code, o, e = run("repair", "--help")
    check(code == 0 and o.startswith("usage: orvana-export repair CUT.MP4") and "--reference" in o
          and "Exit status" in o and e == "", "repair --help: %d %r" % (code, e))
    code, o, e = run("--help")
    check(code == 0 and "orvana-export repair CUT.MP4" in o, "--help names repair")

    # Refusals: 1, one sentence, nothing left in the output folder.
    alone = os.path.join(work, "alone")
    os.mkdir(alone)
    shutil.copy(os.path.join(fixtures, "cut_in_audio.mp4"), os.path.join(alone, "0002.MP4"))
    refusals = [
        ("not damaged", [os.path.join(fixtures, "drive_moov_last.mp4")], "is not damaged"),
        ("not an MP4", [os.path.join(fixtures, "not_a_stream.ts")], "is no MP4 recording"),
        ("missing", [os.path.join(work, "gone.mp4")], "could not be read"),
        ("nothing whole", [os.path.join(fixtures, "cut_after_mdat_header.mp4")], "holds no whole video frame"),
        ("no reference", [os.path.join(alone, "0002.MP4")], "and the folder holds none."),
        ("another size", [cut, "--reference", os.path.join(fixtures, "other_size.mp4")],
         "and other_size.mp4 is none."),
    ]
    for label, args, said in refusals:
        target = os.path.join(out, "refused.MP4")
        code, o, e = run("repair", *args, "-o", target)
        check(code == 1 and o == "" and e.startswith("orvana-export: ") and said in e
              and e.count("\n") == 1, "%s: %d %r %r" % (label, code, o, e))
        check(tree(out) == [], "%s leaves nothing: %r" % (label, tree(out)))

    # With -o: the copy there, its name and summary printed.
    target = os.path.join(out, "copy.MP4")
    code, o, e = run("repair", cut, "-o", target)
    frames = expected["cut_in_video"]["video_samples"]
    lines = o.splitlines()
    check(code == 0 and e == "" and len(lines) == 2 and lines[0] == target,
          "repair -o: %d %r %r" % (code, o, e))
    check(len(lines) == 2 and lines[1].startswith("Repaired %d video frames (" % frames)
          and "of 20240501_083010_0002.MP4." in lines[1] and "Sound kept" in lines[1],
          "summary: %r" % o)
    code, o, e = run("repair", cut, "-o", target)
    check(code == 1 and "already exists" in e, "an existing output is kept: %d %r" % (code, e))

    # Without -o: below a pictures folder of the user's own (XDG), never
    # beside the recording; the next run takes the next name.
    home = os.path.join(work, "home")
    os.makedirs(os.path.join(home, ".config"))
    pictures = os.path.join(home, "Bilder")
    with open(os.path.join(home, ".config", "user-dirs.dirs"), "w") as f:
        f.write('XDG_PICTURES_DIR="$HOME/Bilder"\n')
    env = dict(os.environ, HOME=home)
    env.pop("XDG_CONFIG_HOME", None)
    made = []
    for n in ("", "_2"):
        code, o, e = run("repair", cut, env=env)
        want = os.path.join(pictures, "_Orvana", "repaired", "20240501_083010_0002_repaired%s.MP4" % n)
        check(code == 0 and o.splitlines()[:1] == [want] and os.path.isfile(want),
              "default output %s: %d %r %r" % (want, code, o, e))
        made.append(want)
    check(tree(pictures) == ["_Orvana/repaired/20240501_083010_0002_repaired.MP4",
                             "_Orvana/repaired/20240501_083010_0002_repaired_2.MP4"],
          "pictures folder: %r" % tree(pictures))
    check({name: digest(os.path.join(card, name)) for name in os.listdir(card)} == before,
          "the card folder is unchanged")

    # The copy plays to its end in VLC (which refuses root: as nobody then).
    for d in (work, out):
        os.chmod(d, 0o755)
    os.chmod(target, 0o644)
    vlc = ["cvlc", "-q", "-I", "dummy", "--play-and-exit", "--vout", "dummy", "--aout", "dummy", target]
    if os.geteuid() == 0:
        vlc = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"] + vlc
    try:
        played = subprocess.run(vlc, capture_output=True, timeout=60).returncode
    except subprocess.TimeoutExpired:
        played = "timed out"
    check(played == 0, "cvlc plays the repaired copy to its end: %r" % (played,))
finally:
    shutil.rmtree(work, ignore_errors=True)

if failures:
    print("%d failure(s)" % len(failures))
    sys.exit(1)
print("repair command: all checks passed")
