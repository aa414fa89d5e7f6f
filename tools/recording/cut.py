"""Recordings cut off while the camera wrote them, made from a whole one.

The expectations are worked out here from the whole recording's own sample
tables (stsz, stsc, stco/co64), not by walking the media data, so that they
check the repair rather than repeat it.
"""

import json
import random
import struct

from . import mp4

GARBAGE_BYTES = 16 * 1024
RECORD_SIZE = 88


def _child(read, box, type_):
    return mp4.find_first(mp4.child_boxes(read, box), type_)


def _full_payload(read, box):
    """Entry count and first entry position of a full box's table."""
    return struct.unpack('>I', read(box.payload + 4, 4))[0], box.payload + 8


def sample_table(data):
    """[(offset, size, 'vide'|'soun')] of every sample, in file order."""
    read = mp4.bytes_reader(data)
    top, _ = mp4.list_boxes(read, 0, len(data))
    moov = mp4.find_first(top, b'moov')
    if moov is None:
        raise mp4.Mp4Error('no moov to take the sample tables from')
    samples = []
    for trak in mp4.child_boxes(read, moov):
        if trak.type != b'trak':
            continue
        mdia = _child(read, trak, b'mdia')
        hdlr = _child(read, mdia, b'hdlr')
        kind = read(hdlr.payload + 8, 4).decode('latin-1')
        if kind not in ('vide', 'soun'):
            continue
        stbl = _child(read, _child(read, mdia, b'minf'), b'stbl')
        stsz = _child(read, stbl, b'stsz')
        fixed, count = struct.unpack('>II', read(stsz.payload + 4, 8))
        sizes = [fixed] * count if fixed else list(
            struct.unpack('>%dI' % count, read(stsz.payload + 12, 4 * count)))
        stco = _child(read, stbl, b'stco') or _child(read, stbl, b'co64')
        n, first = _full_payload(read, stco)
        fmt = '>%d%s' % (n, 'I' if stco.type == b'stco' else 'Q')
        chunks = struct.unpack(fmt, read(first, struct.calcsize(fmt)))
        stsc = _child(read, stbl, b'stsc')
        m, first = _full_payload(read, stsc)
        runs = [struct.unpack('>III', read(first + 12 * i, 12)) for i in range(m)]
        k = 0
        for c, offset in enumerate(chunks, start=1):
            per = [r[1] for r in runs if r[0] <= c][-1]
            for _ in range(per):
                samples.append((offset, sizes[k], kind))
                offset += sizes[k]
                k += 1
        if k != count:
            raise mp4.Mp4Error('%s track: %d samples in chunks, %d sizes'
                               % (kind, k, count))
    return sorted(samples)


def whole_video(samples, limit):
    """Video samples lying wholly before byte `limit`."""
    return sum(1 for o, s, k in samples if k == 'vide' and o + s <= limit)


def whole_audio(samples, limit):
    """Audio samples lying wholly before byte `limit`."""
    return sum(1 for o, s, k in samples if k == 'soun' and o + s <= limit)


def _middle(samples, kind, share, minimum=0):
    """The first sample of `kind` at or after `share` of the samples, at
    least `minimum` bytes long."""
    picked = [x for x in samples if x[2] == kind]
    for x in picked[int(len(picked) * share):]:
        if x[1] >= minimum:
            return x
    raise mp4.Mp4Error('no %s sample of %d bytes to cut in' % (kind, minimum))


def cut_recordings(data, fram_span):
    """[(name, bytes, {expectations})] cut from the whole recording `data`
    (moov last), whose fram atom spans `fram_span`."""
    samples = sample_table(data)
    read = mp4.bytes_reader(data)
    top, _ = mp4.list_boxes(read, 0, len(data))
    mdat = mp4.find_first(top, b'mdat')
    moov = mp4.find_first(top, b'moov')
    if moov.start < mdat.start:
        raise mp4.Mp4Error('cut recordings are made from a moov-last file')
    all_video = whole_video(samples, len(data))
    fram_start, fram_end = fram_span
    out = []

    def add(name, cut_at, video, records, **extra):
        expect = {'cut_at': cut_at, 'video_samples': video,
                  'audio_samples': whole_audio(samples, cut_at),
                  'records': records}
        expect.update(extra)
        out.append((name, bytes(data[:cut_at]), expect))

    o, s, _ = _middle(samples, 'vide', 0.6, minimum=64)
    add('cut_in_video', o + s // 2, whole_video(samples, o + s // 2), 0)
    o, s, _ = _middle(samples, 'soun', 0.5, minimum=16)
    add('cut_in_audio', o + s // 2, whole_video(samples, o + s // 2), 0)
    add('cut_after_mdat_header', mdat.payload, 0, 0)
    # Inside gxyz, just before fram: every sample whole, no record.
    add('cut_in_moov', fram_start - 40, all_video, 0)
    # Four whole records and part of the fifth.
    cut = fram_start + 8 + 4 * RECORD_SIZE + RECORD_SIZE // 2
    if cut >= fram_end:
        raise mp4.Mp4Error('fram too short to cut inside')
    add('cut_in_fram', cut, all_video, 4)

    # Garbage from the middle of a picture (past its length prefix), then
    # a cut further on: what lies before the garbage can be recovered.
    o, s, _ = _middle(samples, 'vide', 0.4, minimum=256)
    start = o + s // 2
    noise = random.Random(20240501).randbytes(GARBAGE_BYTES)
    damaged = bytearray(data)
    damaged[start:start + GARBAGE_BYTES] = noise
    cut = mdat.payload + (mdat.end - mdat.payload) * 3 // 4
    if cut <= start + GARBAGE_BYTES:
        raise mp4.Mp4Error('the recording is too short for the garbage')
    out.append(('cut_garbage', bytes(damaged[:cut]),
                {'cut_at': cut, 'video_samples': whole_video(samples, start),
                 'audio_samples': whole_audio(samples, start),
                 'records': 0, 'garbage': [start, start + GARBAGE_BYTES]}))
    return out


def expectations_json(cuts, source_name):
    table = {name: expect for name, _, expect in cuts}
    return json.dumps({'source': source_name, 'recordings': table},
                      indent=2, sort_keys=True) + '\n'
