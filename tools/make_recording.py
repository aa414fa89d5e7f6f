#!/usr/bin/env python3
"""Make dash-camera recordings with GPS and G-sensor telemetry.

One recording:   make_recording.py OUT.mp4|OUT.ts [options]
Test fixtures:   make_recording.py --fixture-set DIR   (see FIXTURES.md)
Demo drive:      make_recording.py --demo DIR
Large TS file:   make_recording.py --ts-bench OUT.ts [--target-mb 200]
Memory card:     make_recording.py --card DIR [--parts N --seconds S]

The video comes from the ffmpeg command; the telemetry (atoms in an MP4, a
private PES stream in a transport stream) is added here, in pure Python.
"""

import argparse
import glob
import io
import math
import os
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from recording import cut, mp4, records, ts  # noqa: E402
from recording.encode import (ToolError, encode_base, parse_size,  # noqa: E402
                              run_ffmpeg)
from recording.output import open_atomic, write_atomic  # noqa: E402

LAYOUTS = ('moov-last', 'moov-first')
DEFAULT_START = '2024-05-01T08:30:00'
CUT_BYTES = 2048
TS_SUFFIXES = ('.ts', '.m2ts', '.mts')
NOT_A_STREAM = (
    'This file is named like a recording but holds plain text.\n'
    'A transport stream starts with the sync byte 0x47 every 188 bytes;\n'
    'nothing here does, so a reader must refuse it and report no GPS\n'
    'records. Made by make_recording.py for the fixture set.\n')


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
        self.gps = True        # False: no udta at all / no telemetry ES
        self.fram = True       # False: gxyz without fram
        self.truncate = 0
        self.container = 'mp4'  # 'mp4', 'ts' or 'text' (not a recording)
        # Transport stream only:
        self.payload_sizes = ()     # per record, in order; the rest 128
        self.registration = True    # False: type 0x06 without descriptor
        self.registration_byte = ts.TELEMETRY_BYTE
        self.cut_at = None          # keep this fraction, cut mid-packet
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


def payload_sizes(opts):
    sizes = list(opts.payload_sizes)
    if len(sizes) > opts.seconds:
        raise ToolError('%d payload sizes for %d records'
                        % (len(sizes), opts.seconds))
    if any(not 1 <= n <= 65000 for n in sizes):
        raise ToolError('payload sizes must be 1..65000 bytes')
    return sizes + [ts.PAYLOAD_SIZE] * (opts.seconds - len(sizes))


def es_info(opts):
    return ts.registration_info(opts.registration_byte) \
        if opts.registration else b''


def build_ts(base, opts, recs):
    """Return (file bytes, records a reader can still find in them)."""
    if not opts.gps:
        data, emitted = base, []
    else:
        sizes = payload_sizes(opts)
        out = io.BytesIO()
        emitted = ts.add_telemetry(
            io.BytesIO(base), out,
            lambda k: ts.telemetry_payload(k, recs[k].pack(), sizes[k]),
            count=len(recs), es_info=es_info(opts))
        data = out.getvalue()
    cut = opts.truncate
    if opts.cut_at is not None:
        # Half-way into a packet, so the reader meets a partial packet.
        keep = int(len(data) * opts.cut_at) // ts.PACKET * ts.PACKET \
            + ts.PACKET // 2
        cut = len(data) - keep
    if cut:
        if cut >= len(data):
            raise ToolError('cannot cut %d bytes off a %d-byte file'
                            % (cut, len(data)))
        data = data[:len(data) - cut]
        if len(data) % ts.PACKET == 0:
            print('make_recording: note: the cut falls on a packet boundary',
                  file=sys.stderr)
    # Only whole 128-byte telemetry PES count; a cut one promises nothing.
    telemetry = opts.gps and opts.registration and \
        opts.registration_byte == ts.TELEMETRY_BYTE
    kept = [recs[e.index] for e in emitted
            if telemetry and e.size == ts.PAYLOAD_SIZE and e.end <= len(data)]
    return data, kept


def write_recording(path, base, opts, recs, csv_path=None, mtime=None,
                    gsensor_start=0):
    if opts.container == 'text':
        data, kept = NOT_A_STREAM.encode('ascii'), []
    elif opts.container == 'ts':
        data, kept = build_ts(base, opts, recs)
    else:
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

    def get(self, seconds, size, hue=0, container='mp4'):
        if container == 'text':
            return None
        key = (seconds, size, hue, container)
        if key not in self.cache:
            path = os.path.join(self.tmpdir, 'base_%d_%dx%d_%d.%s'
                                % (seconds, size[0], size[1], hue, container))
            encode_base(path, seconds, size, hue=hue,
                        container='mpegts' if container == 'ts' else 'mp4')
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
    # A healthy recording at another picture size: no reference for the
    # cut recordings below.
    ('other_size', Options(seconds=3, size=(160, 128))),
    ('midnight', Options(seconds=5,
                         start=records.parse_start('2024-12-31T23:59:58'))),
    # Transport streams. A name shared with an MP4 shares its CSV too: the
    # records are the same, and make_fixture_set checks that they are.
    ('drive', Options(container='ts', seconds=10)),
    ('south_west', Options(container='ts', seconds=5, lat_hemi='S',
                           lon_hemi='W')),
    ('sizes', Options(container='ts', seconds=6,
                      payload_sizes=(128, 127, 128, 129, 128, 128))),
    ('no_registration', Options(container='ts', seconds=5,
                                registration=False)),
    ('wrong_registration', Options(container='ts', seconds=5,
                                   registration_byte=0xE2)),
    ('cut', Options(container='ts', seconds=10, cut_at=0.7)),
    ('not_a_stream', Options(container='text')),
    ('short_3s', Options(container='ts', seconds=3)),
    # Long enough that opening it reads only its start (a card failing
    # part-way).
    ('drive_40s', Options(container='ts', seconds=40)),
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
    csv_seen = {}
    with tempfile.TemporaryDirectory(prefix='make_recording.') as tmp:
        bases = BaseVideos(tmp)
        for name, opts in FIXTURES:
            ext = 'mp4' if opts.container == 'mp4' else 'ts'
            path = os.path.join(folder, '%s.%s' % (name, ext))
            csv_path = os.path.join(folder, name + '.csv')
            if is_fresh((path, csv_path), stamp):
                with open(csv_path) as f:
                    csv_seen.setdefault(csv_path, f.read())
                kept += 1
                continue
            base = bases.get(opts.seconds, opts.size, container=opts.container)
            size = write_recording(path, base, opts,
                                   opts.drive().take(opts.seconds), csv_path)
            with open(csv_path) as f:
                text = f.read()
            if csv_seen.setdefault(csv_path, text) != text:
                raise ToolError('%s would need two different CSVs' % name)
            print('made %s (%d bytes)' % (path, size))
            made += 1
    made += make_cut_set(folder, stamp)
    print('fixture set in %s: %d made, %d up to date' % (folder, made, kept))


CUT_SOURCE = 'drive_moov_last.mp4'
CUT_JSON = 'cut_recordings.json'


def make_cut_set(folder, stamp):
    """The recordings cut off while the camera wrote them, from
    drive_moov_last.mp4, and cut_recordings.json with what each still
    holds. Returns how many files were made."""
    source = os.path.join(folder, CUT_SOURCE)
    with open(source, 'rb') as f:
        data = f.read()
    read = mp4.bytes_reader(data)
    top, _ = mp4.list_boxes(read, 0, len(data))
    fram = mp4.locate_udta_child(read, mp4.find_first(top, b'moov'), b'fram')
    if fram is None:
        raise ToolError('%s holds no fram atom to cut in' % CUT_SOURCE)
    cuts = cut.cut_recordings(data, (fram.start, fram.end))
    paths = [os.path.join(folder, name + '.mp4') for name, _, _ in cuts]
    json_path = os.path.join(folder, CUT_JSON)
    if is_fresh(paths + [json_path], max(stamp, os.path.getmtime(source))):
        return 0
    for (name, body, _), path in zip(cuts, paths):
        write_atomic(path, body)
        print('made %s (%d bytes)' % (path, len(body)))
    write_atomic(json_path, cut.expectations_json(cuts, CUT_SOURCE))
    return len(cuts) + 1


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


# The memory card of the end-to-end test, in scanner order: one drive over
# recordings of every kind the viewer meets, and one file it does not list.
CARD = [
    ('0001.MP4', Options(seconds=3, layout='moov-last')),
    ('0002.MP4', Options(seconds=3, layout='moov-first')),
    ('0003.TS', Options(seconds=3, container='ts')),
    ('0004.MP4', Options(seconds=3, truncate=CUT_BYTES)),
    ('0005.MP4', Options(seconds=2, gps=False)),
    ('0006.MP4', Options(seconds=2, status='V')),
    ('0007.TXT', Options(seconds=1, container='text')),
]


def card_name(when, name):
    return '%s_%s' % (when.strftime('%Y%m%d_%H%M%S'), name)


def make_card(folder, parts=None, seconds=None):
    """A memory card: DIR/Camera/normal with the recordings of one drive,
    and DIR/expected/NAME.csv with the records each one holds (header only
    where the viewer finds none). Without `parts` the end-to-end set above;
    with it `parts` MP4 recordings of `seconds` each, tinted in turn."""
    normal = os.path.join(folder, 'Camera', 'normal')
    expected = os.path.join(folder, 'expected')
    if parts is None:
        plan = CARD
    else:
        plan = [('%04d.MP4' % (i + 1),
                 Options(seconds=seconds,
                         layout='moov-first' if i % 2 else 'moov-last'))
                for i in range(parts)]
    stamp = tool_mtime()
    wanted = []
    drive = Options().drive()
    for i, (name, opts) in enumerate(plan):
        start = drive.when
        recs = drive.take(opts.seconds)
        for r in recs:
            r.status = opts.status
        wanted.append((card_name(start, name), opts, recs, start, i))
    paths = [p for n, _, _, _, _ in wanted for p in
             (os.path.join(normal, n), os.path.join(expected, n + '.csv'))]
    if is_fresh(paths, stamp) and \
            sorted(os.listdir(normal)) == sorted(n for n, *_ in wanted):
        print('card in %s: up to date' % folder)
        return
    for sub in (normal, expected):
        os.makedirs(sub, exist_ok=True)
        for old in os.listdir(sub):
            os.remove(os.path.join(sub, old))
    with tempfile.TemporaryDirectory(prefix='make_recording.') as tmp:
        bases = BaseVideos(tmp)
        for name, opts, recs, start, i in wanted:
            opts.start = start
            base = bases.get(opts.seconds, opts.size, hue=(i * 120) % 360,
                             container=opts.container)
            csv_path = os.path.join(expected, name + '.csv')
            write_recording(os.path.join(normal, name), base, opts, recs,
                            csv_path, mtime=time.mktime(start.timetuple()))
    print('card in %s: %d files' % (folder, len(wanted)))


def is_ts_name(path):
    return path.lower().endswith(TS_SUFFIXES)


def make_one(args):
    opts = Options(seconds=args.seconds, size=parse_size(args.size),
                   start=records.parse_start(args.start), lat=args.lat,
                   lon=args.lon, lat_hemi=args.lat_hemi,
                   lon_hemi=args.lon_hemi, status=args.status,
                   layout=args.layout, gps=not args.no_gps,
                   fram=not args.gxyz_only, truncate=args.truncate_bytes,
                   container='ts' if is_ts_name(args.out) else 'mp4',
                   payload_sizes=args.payload_sizes,
                   registration=not args.no_registration,
                   registration_byte=args.registration_byte)
    recs = opts.drive().take(opts.seconds)
    with tempfile.TemporaryDirectory(prefix='make_recording.') as tmp:
        base = BaseVideos(tmp).get(opts.seconds, opts.size,
                                   container=opts.container)
        size = write_recording(args.out, base, opts, recs, args.expect_csv)
    print('made %s (%d bytes)' % (args.out, size))


def make_ts_bench(out, target_mb, csv_path=None, base_seconds=15,
                  size=(1280, 720), video_kbps=10000, lat=1046.5, lon=10641.6):
    """A large transport stream: a short encode looped by ffmpeg to about
    target_mb, then one telemetry record per second of the whole file."""
    started = time.monotonic()
    folder = os.path.dirname(os.path.abspath(out))
    # Temporaries beside the output: the looped file is as large as it.
    with tempfile.TemporaryDirectory(prefix='.make_recording.',
                                     dir=folder) as tmp:
        base = os.path.join(tmp, 'base.ts')
        encode_base(base, base_seconds, size, container='mpegts',
                    video_kbps=video_kbps)
        loops = max(1, math.ceil(target_mb * 1e6 / os.path.getsize(base)))
        looped = os.path.join(tmp, 'looped.ts')
        run_ffmpeg(['ffmpeg', '-nostdin', '-hide_banner', '-v', 'error', '-y',
                    '-stream_loop', str(loops - 1), '-i', base,
                    '-map', '0', '-c', 'copy', '-f', 'mpegts', looped])
        drive = Options(lat=lat, lon=lon).drive()
        recs = []

        def payload_for(k):
            recs.append(drive.take(1)[0])
            return ts.telemetry_payload(k, recs[k].pack())

        with open(looped, 'rb') as src, open_atomic(out) as dst:
            emitted = ts.add_telemetry(src, dst, payload_for)
    if csv_path:
        write_atomic(csv_path, records.csv_text(recs))
    print('made %s (%d bytes, %d x %d s looped, %d records, %.1f s)'
          % (out, os.path.getsize(out), loops, base_seconds, len(emitted),
             time.monotonic() - started))


def parse_args(argv):
    p = argparse.ArgumentParser(
        description='Make dash-camera recordings (MP4 or MPEG-2 transport '
                    'stream) with GPS telemetry.')
    p.add_argument('out', nargs='?',
                   help='the file to write: .ts/.m2ts/.mts make a transport '
                        'stream, anything else an MP4')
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
    p.add_argument('--layout', choices=LAYOUTS, default=None,
                   help='MP4 only (default moov-last)')
    p.add_argument('--no-gps', action='store_true',
                   help='no udta atom at all (MP4); no telemetry stream (TS)')
    p.add_argument('--gxyz-only', action='store_true',
                   help='MP4: G-sensor records but no fram atom')
    p.add_argument('--truncate-bytes', type=int, default=0, metavar='K',
                   help='cut K bytes off the end (a recording cut short)')
    p.add_argument('--payload-sizes', type=int_list, default=(),
                   metavar='N,N,...',
                   help='TS: payload length of each record in order '
                        '(the rest 128); only 128 counts')
    p.add_argument('--no-registration', action='store_true',
                   help='TS: telemetry stream without its registration '
                        'descriptor')
    p.add_argument('--registration-byte', type=byte_value, default=None,
                   metavar='0xNN',
                   help='TS: byte after "TCTP" (the camera writes 0xE1)')
    p.add_argument('--expect-csv', metavar='PATH',
                   help='write the records as the GPS dump tool prints them')
    p.add_argument('--fixture-set', metavar='DIR',
                   help='make the standard test fixtures into DIR')
    p.add_argument('--demo', metavar='DIR',
                   help='make three consecutive recordings of one drive')
    p.add_argument('--card', metavar='DIR',
                   help='make a memory card (DIR/Camera/normal) for the '
                        'end-to-end test')
    p.add_argument('--parts', type=int, default=None,
                   help='--card: this many recordings of --seconds each '
                        'instead of the end-to-end set')
    p.add_argument('--ts-bench', metavar='OUT',
                   help='make a large 1280x720 transport stream by looping')
    p.add_argument('--target-mb', type=float, default=200,
                   help='approximate size of the --ts-bench file')
    args = p.parse_args(argv)
    modes = sum(x is not None for x in (args.out, args.fixture_set, args.demo,
                                        args.ts_bench, args.card))
    if modes != 1:
        p.error('give exactly one of OUT, --fixture-set DIR, --demo DIR, '
                '--card DIR or --ts-bench OUT')
    if args.parts is not None and (args.card is None or args.parts < 1):
        p.error('--parts goes with --card and must be at least 1')
    if args.seconds < 1:
        p.error('--seconds must be at least 1')
    if args.truncate_bytes < 0:
        p.error('--truncate-bytes must not be negative')
    if args.target_mb <= 0:
        p.error('--target-mb must be positive')
    if args.expect_csv and (args.fixture_set or args.demo or args.card):
        p.error('--expect-csv goes with OUT or --ts-bench')
    ts_only = (args.payload_sizes or args.no_registration
               or args.registration_byte is not None)
    if args.out and is_ts_name(args.out):
        if args.layout or args.gxyz_only:
            p.error('--layout and --gxyz-only are for MP4 files')
    elif args.out and ts_only:
        p.error('--payload-sizes, --no-registration and --registration-byte '
                'are for transport streams (.ts)')
    if args.layout is None:
        args.layout = 'moov-last'
    if args.registration_byte is None:
        args.registration_byte = ts.TELEMETRY_BYTE
    return args


def int_list(text):
    try:
        return tuple(int(v) for v in text.split(','))
    except ValueError:
        raise argparse.ArgumentTypeError('expected numbers like 128,127,129')


def byte_value(text):
    try:
        v = int(text, 0)
    except ValueError:
        v = -1
    if not 0 <= v <= 255:
        raise argparse.ArgumentTypeError('expected a byte such as 0xE2')
    return v


def main(argv=None):
    args = parse_args(argv)
    try:
        if args.fixture_set:
            make_fixture_set(args.fixture_set)
        elif args.demo:
            make_demo(args.demo)
        elif args.card:
            make_card(args.card, args.parts, args.seconds)
        elif args.ts_bench:
            make_ts_bench(args.ts_bench, args.target_mb, args.expect_csv,
                          lat=args.lat, lon=args.lon)
        else:
            make_one(args)
    except (ToolError, mp4.Mp4Error, ts.TsError, ValueError, OSError) as e:
        print('make_recording: error: %s' % e, file=sys.stderr)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
