#!/usr/bin/env python3
"""Show the atom structure and telemetry of an MP4 dash-camera recording.

check_recording.py FILE [FILE...]

Prints the top-level atom chain, the moov/udta children with their sizes,
the G-sensor and GPS record counts with the first and last GPS record, and
whether every chunk offset points into an mdat atom. Reads headers only.
Exit status 1 when a chain is broken or an offset points elsewhere.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from recording import mp4, records  # noqa: E402


def show_top(boxes, stop, size):
    ok = True
    for b in boxes:
        note = ''
        if b.end > size:
            note = '  <- runs %d bytes past the end of the file' % (b.end - size)
            ok = False
        print('  %-4s %10d @%d%s' % (b.name(), b.size, b.start, note))
    if stop < size:
        print('  %d trailing bytes too short for an atom header' % (size - stop))
        ok = False
    print('chain: %s' % ('ends exactly at the end of the file' if ok
                         else 'BROKEN (file %d bytes, atoms declare %d)'
                         % (size, max(stop, boxes[-1].end if boxes else 0))))
    return ok


def show_udta(read, moov):
    kids = mp4.child_boxes(read, moov)
    print('moov children: ' + ' '.join('%s(%d)' % (k.name(), k.size)
                                       for k in kids))
    udta = mp4.find_first(kids, b'udta')
    if udta is None:
        print('udta: none')
        return
    print('udta (%d bytes):' % udta.size)
    for k in mp4.list_boxes(read, udta.payload, udta.end)[0]:
        line = '  %-4s %8d' % (k.name(), k.size)
        payload = k.end - k.payload
        if k.type == b'gxyz':
            line += '  %d G-sensor records' % (payload // records.GSENSOR_RECORD_SIZE)
        elif k.type == b'fram':
            n = payload // records.GPS_RECORD_SIZE
            line += '  %d GPS records' % n
            if payload % records.GPS_RECORD_SIZE:
                line += ' + %d stray bytes' % (payload % records.GPS_RECORD_SIZE)
        print(line)
        if k.type == b'fram' and payload >= records.GPS_RECORD_SIZE:
            first = records.GPSRecord.unpack(read(k.payload, records.GPS_RECORD_SIZE))
            last_at = k.payload + (n - 1) * records.GPS_RECORD_SIZE
            last = records.GPSRecord.unpack(read(last_at, records.GPS_RECORD_SIZE))
            print('       first: ' + first.describe())
            print('       last:  ' + last.describe())


def check_offsets(read, moov, top):
    mdats = [b for b in top if b.type == b'mdat']
    tables = total = bad = 0
    for box, first, count, width in mp4.chunk_offset_tables(read, moov):
        tables += 1
        raw = read(first, count * width)
        for i in range(count):
            off = int.from_bytes(raw[i * width:(i + 1) * width], 'big')
            total += 1
            if not any(m.payload <= off < m.end for m in mdats):
                bad += 1
    print('chunk offsets: %d tables, %d offsets, %s'
          % (tables, total, 'all inside mdat' if not bad
             else '%d OUTSIDE mdat' % bad))
    return bad == 0


def check(path):
    size = os.path.getsize(path)
    print('%s (%d bytes)' % (path, size))
    with open(path, 'rb') as f:
        read = mp4.file_reader(f)
        try:
            top, stop = mp4.list_boxes(read, 0, size)
            ok = show_top(top, stop, size)
            moov = mp4.find_first(top, b'moov')
            if moov is None:
                print('moov: none')
                return False
            if moov.end > size:
                print('moov is cut: its children are not shown')
                return False
            show_udta(read, moov)
            return check_offsets(read, moov, top) and ok
        except mp4.Mp4Error as e:
            print('error: %s' % e)
            return False


def main(argv):
    if not argv:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    ok = True
    for i, path in enumerate(argv):
        if i:
            print()
        ok = check(path) and ok
    return 0 if ok else 1


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
