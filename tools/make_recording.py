#!/usr/bin/env python3
"""Make dash-camera recordings with GPS and G-sensor telemetry.

One recording:   make_recording.py OUT.mp4 [options]
Test fixtures:   make_recording.py --fixture-set DIR   (see FIXTURES.md)
Demo drive:      make_recording.py --demo DIR

The video comes from the ffmpeg command; the telemetry atoms are added to
the MP4 here, in pure Python.
"""

import argparse
import datetime
import glob
import os
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from recording import mp4, records  # noqa: E402
from recording.encode import ToolError, encode_base, parse_size  # noqa: E402
from recording.output import write_atomic  # noqa: E402

LAYOUTS = ('moov-last', 'moov-first')
DEFAULT_START = '2024-05-01T08:30:00'
CUT_BYTES = 2048


class Options:
    """What one recording looks like; the fixture table overrides fields."""

    def __init__(self, **kw):
        self.seconds = 10
        self.size = (320, 240)
        self.start = records.parse_start(DEFAULT_START)
        self.lat, self.lon = 1046.5, 10641.6
        self.lat_hemi, self.lon_hemi = 'N', 'E'
        self.status = 'A'
        self.layout = 'moov-last'
        self.gps = True        # False: no udta at all
        self.fram = True       # False: gxyz without fram
        self.truncate = 0
        for k, v in kw.items():
            if not hasattr(self, k):
                raise AttributeError(k)
            setattr(self, k, v)

    def drive(self):
        return records.Drive(self.start, self.lat, self.lon, self.lat_hemi,
                             self.lon_hemi, self.status)


def build_mp4(base, opts, recs, gsensor_start=0):
    """Return (file bytes, records a reader can still find in them)."""
    children = []
    if opts.gps:
        children.append((b'gxyz', records.gsensor_records(
            opts.seconds, start_index=gsensor_start)))
        if opts.fram:
            children.append((b'fram', records.pack_gps_records(recs)))
    data, fram_span = mp4.build(base, children, opts.layout,
                                drop_udta=not opts.gps)
    if opts.truncate:
        if opts.truncate >= len(data):
            raise ToolError('cannot cut %d bytes off a %d-byte file'
                            % (opts.truncate, len(data)))
        data = data[:len(data) - opts.truncate]
    # A fram atom damaged by the cut promises nothing: expect no records.
    kept = recs if fram_span and fram_span[1] <= len(data) else []
    return data, kept


def write_recording(path, base, opts, recs, csv_path=None, mtime=None,
                    gsensor_start=0):
    data, kept = build_mp4(base, opts, recs, gsensor_start)
    write_atomic(path, data, mtime)
    if csv_path:
        write_atomic(csv_path, records.csv_text(kept))
    return len(data)


class BaseVideos:
    """Encodes each distinct (seconds, size, hue) once per run."""

    def __init__(self, tmpdir):
        self.tmpdir = tmpdir
        self.cache = {}

    def get(self, seconds, size, hue=0):
        key = (seconds, size, hue)
        if key not in self.cache:
            path = os.path.join(self.tmpdir, 'base_%d_%dx%d_%d.mp4'
                                % (seconds, size[0], size[1], hue))
            encode_base(path, seconds, size, hue=hue)
            with open(path, 'rb') as f:
                self.cache[key] = f.read()
        return self.cache[key]


# name: (what it exercises, options). FIXTURES.md documents the same table.
FIXTURES = [
    ('drive_moov_last', Options(seconds=10, layout='moov-last')),
    ('drive_moov_first', Options(seconds=10, layout='moov-first')),
    ('south_west', Options(seconds=5, lat_hemi='S', lon_hemi='W')),
    ('no_fix', Options(seconds=5, status='V')),
    ('no_gps', Options(seconds=5, gps=False)),
    ('gxyz_only', Options(seconds=5, fram=False)),
    ('cut_short', Options(seconds=10, truncate=CUT_BYTES)),
    ('short_3s', Options(seconds=3)),
    ('midnight', Options(seconds=5,
                         start=records.parse_start('2024-12-31T23:59:58'))),
]


def tool_mtime():
    here = os.path.dirname(os.path.abspath(__file__))
    files = [os.path.abspath(__file__)]
    files += glob.glob(os.path.join(here, 'recording', '*.py'))
    return max(os.path.getmtime(p) for p in files)


def is_fresh(paths, newer_than):
    try:
        return all(os.path.getmtime(p) > newer_than for p in paths)
    except OSError:
        return False


def make_fixture_set(folder):
    os.makedirs(folder, exist_ok=True)
    stamp = tool_mtime()
    made = kept = 0
    with tempfile.TemporaryDirectory(prefix='make_recording.') as tmp:
        bases = BaseVideos(tmp)
        for name, opts in FIXTURES:
            mp4_path = os.path.join(folder, name + '.mp4')
            csv_path = os.path.join(folder, name + '.csv')
            if is_fresh((mp4_path, csv_path), stamp):
                kept += 1
                continue
            base = bases.get(opts.seconds, opts.size)
            size = write_recording(mp4_path, base, opts,
                                   opts.drive().take(opts.seconds), csv_path)
            print('made %s (%d bytes)' % (mp4_path, size))
            made += 1
    print('fixture set in %s: %d made, %d up to date' % (folder, made, kept))


def make_demo(folder, parts=3, seconds=20, size=(640, 360)):
    """One continuous drive split over consecutive recordings."""
    os.makedirs(folder, exist_ok=True)
    drive = Options().drive()
    with tempfile.TemporaryDirectory(prefix='make_recording.') as tmp:
        bases = BaseVideos(tmp)
        for i in range(parts):
            start = drive.when
            opts = Options(seconds=seconds, size=size,
                           layout='moov-first' if i % 2 else 'moov-last')
            recs = drive.take(seconds)
            name = '%s_%04d.MP4' % (start.strftime('%Y%m%d_%H%M%S'), i + 1)
            path = os.path.join(folder, name)
            # Tint each part so that the files are told apart on screen.
            base = bases.get(seconds, size, hue=(i * 120) % 360)
            # The file time is what a list shows for such names.
            mtime = time.mktime(start.timetuple())
            n = write_recording(path, base, opts, recs, mtime=mtime,
                                gsensor_start=i * seconds * records.GSENSOR_PER_SECOND)
            print('made %s (%s, %d bytes)' % (path, opts.layout, n))


def make_one(args):
    opts = Options(seconds=args.seconds, size=parse_size(args.size),
                   start=records.parse_start(args.start), lat=args.lat,
                   lon=args.lon, lat_hemi=args.lat_hemi,
                   lon_hemi=args.lon_hemi, status=args.status,
                   layout=args.layout, gps=not args.no_gps,
                   fram=not args.gxyz_only, truncate=args.truncate_bytes)
    recs = opts.drive().take(opts.seconds)
    with tempfile.TemporaryDirectory(prefix='make_recording.') as tmp:
        base = BaseVideos(tmp).get(opts.seconds, opts.size)
        size = write_recording(args.out, base, opts, recs, args.expect_csv)
    print('made %s (%d bytes)' % (args.out, size))


def parse_args(argv):
    p = argparse.ArgumentParser(
        description='Make dash-camera MP4 recordings with GPS telemetry.')
    p.add_argument('out', nargs='?', help='the MP4 file to write')
    p.add_argument('--seconds', type=int, default=10)
    p.add_argument('--size', default='320x240', help='WxH')
    p.add_argument('--start', default=DEFAULT_START,
                   help='date and time of the first record, local')
    p.add_argument('--lat', type=float, default=1046.5, help='ddmm.mmmm')
    p.add_argument('--lon', type=float, default=10641.6, help='dddmm.mmmm')
    p.add_argument('--lat-hemi', choices=('N', 'S'), default='N')
    p.add_argument('--lon-hemi', choices=('E', 'W'), default='E')
    p.add_argument('--status', default='A',
                   help='status letter of every record (A = valid fix)')
    p.add_argument('--layout', choices=LAYOUTS, default='moov-last')
    p.add_argument('--no-gps', action='store_true',
                   help='no udta atom at all')
    p.add_argument('--gxyz-only', action='store_true',
                   help='G-sensor records but no fram atom')
    p.add_argument('--truncate-bytes', type=int, default=0, metavar='K',
                   help='cut K bytes off the end (a recording cut short)')
    p.add_argument('--expect-csv', metavar='PATH',
                   help='write the records as the GPS dump tool prints them')
    p.add_argument('--fixture-set', metavar='DIR',
                   help='make the standard test fixtures into DIR')
    p.add_argument('--demo', metavar='DIR',
                   help='make three consecutive recordings of one drive')
    args = p.parse_args(argv)
    modes = sum(x is not None for x in (args.out, args.fixture_set, args.demo))
    if modes != 1:
        p.error('give exactly one of OUT, --fixture-set DIR or --demo DIR')
    if args.seconds < 1:
        p.error('--seconds must be at least 1')
    if args.truncate_bytes < 0:
        p.error('--truncate-bytes must not be negative')
    return args


def main(argv=None):
    args = parse_args(argv)
    try:
        if args.fixture_set:
            make_fixture_set(args.fixture_set)
        elif args.demo:
            make_demo(args.demo)
        else:
            make_one(args)
    except (ToolError, mp4.Mp4Error, ValueError, OSError) as e:
        print('make_recording: error: %s' % e, file=sys.stderr)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
