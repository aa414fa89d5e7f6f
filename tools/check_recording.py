#!/usr/bin/env python3
"""Show the structure and telemetry of a dash-camera recording.

check_recording.py FILE [FILE...]

MP4: prints the top-level atom chain, the moov/udta children with their
sizes, the G-sensor and GPS record counts with the first and last GPS
record, and whether every chunk offset points into an mdat atom. Reads
headers only.

Transport stream (.ts/.m2ts/.mts, or a file that starts with sync bytes):
prints the PAT and PMT (streams, registration descriptors, CRCs), packets
and continuity-counter errors per PID, the PCR span, and the PES packets of
every private stream with their payload sizes; for the telemetry stream the
128-byte ones are counted and the first and last record shown.

Exit status 1 when a chain is broken, an offset points elsewhere, or a
transport stream is damaged (lost sync, a partial packet, a bad CRC, a
continuity error).
"""

import collections
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from recording import mp4, records, ts  # noqa: E402

TS_SUFFIXES = ('.ts', '.m2ts', '.mts')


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


def check_mp4(path, size):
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


class PesCollector:
    """Reassembles the PES packets of one PID; keeps sizes and the first and
    last 128-byte payload only, so large files need little memory."""

    def __init__(self):
        self.buf = None
        self.sizes = collections.Counter()
        self.count = 0
        self.incomplete = 0
        self.first = self.last = None

    def packet(self, pusi, payload):
        if pusi:
            self.finish()
            self.buf = bytearray(payload)
        elif self.buf is not None:
            self.buf += payload

    def finish(self):
        buf, self.buf = self.buf, None
        if buf is None:
            return
        if len(buf) < 9 or buf[:3] != b'\x00\x00\x01':
            self.incomplete += 1
            return
        declared = (buf[4] << 8) | buf[5]
        start = 9 + buf[8]
        end = 6 + declared if declared else len(buf)
        if end > len(buf) or start > end:
            self.incomplete += 1
            return
        payload = bytes(buf[start:end])
        self.count += 1
        self.sizes[len(payload)] += 1
        if len(payload) == ts.PAYLOAD_SIZE:
            if self.first is None:
                self.first = payload
            self.last = payload


def show_psi(pat, pmt_pid, pmt, pmt_copies):
    ok = True
    if pat is None:
        print('PAT: none')
        return False, None
    print('PAT: ' + ', '.join('program %d -> PMT PID %#06x' % p for p in pat))
    if pmt is None:
        print('PMT: none on PID %#06x' % pmt_pid)
        return False, None
    if len(pmt_copies) > 1:
        print('PMT: %d DIFFERENT sections on PID %#06x' % (len(pmt_copies), pmt_pid))
        ok = False
    print('PMT PID %#06x: program %d, version %d, PCR PID %#06x, %d copies, '
          'CRC ok' % (pmt_pid, pmt.program, pmt.version, pmt.pcr_pid,
                      sum(pmt_copies.values())))
    telemetry = None
    for stype, pid, info in pmt.streams:
        line = '  PID %#06x  type %#04x %-13s' % (
            pid, stype, ts.STREAM_TYPES.get(stype, '?'))
        for tag, body in ts.descriptors(info):
            if tag == ts.REGISTRATION_TAG:
                line += '  registration %r %s' % (
                    body[:4].decode('latin-1'), body[4:].hex(' ') or '-')
            else:
                line += '  descriptor %#04x (%d bytes)' % (tag, len(body))
        if ts.is_telemetry(stype, info):
            line += '  <- telemetry'
            if telemetry is None:
                telemetry = pid
        print(line.rstrip())
    return ok, telemetry


def check_ts(path, size):
    counts = collections.Counter()
    cc_last = {}
    cc_errors = collections.Counter()
    pat = pmt = pmt_pid = None
    pmt_copies = collections.Counter()
    private = {}
    pcr_first = pcr_last = None
    problems = []
    n = 0
    with open(path, 'rb') as f:
        while True:
            block = f.read(ts.PACKET * 8192)
            if not block:
                break
            whole = len(block) - len(block) % ts.PACKET
            for i in range(0, whole, ts.PACKET):
                pkt = block[i:i + ts.PACKET]
                if pkt[0] != ts.SYNC:
                    problems.append('no sync byte at offset %d'
                                    % (n * ts.PACKET))
                    break
                n += 1
                pid = ts.pid_of(pkt)
                counts[pid] += 1
                if pid == ts.NULL_PID:
                    continue
                afc = (pkt[3] >> 4) & 3
                cc = pkt[3] & 0x0F
                discontinuity = afc & 2 and pkt[4] and pkt[5] & 0x80
                if afc & 1:
                    last = cc_last.get(pid)
                    if last is not None and not discontinuity \
                            and cc != (last + 1) & 0x0F:
                        cc_errors[pid] += 1
                    cc_last[pid] = cc
                if pmt is not None and pid == pmt.pcr_pid:
                    pcr = ts.pcr_of(pkt)
                    if pcr is not None:
                        pcr_first = pcr if pcr_first is None else pcr_first
                        pcr_last = pcr
                try:
                    if pid == ts.PAT_PID and pat is None:
                        pat = ts.parse_pat(ts.section_in_packet(pkt, 'PAT')[1])
                        pmt_pid = pat[0][1] if pat else None
                    elif pid == pmt_pid:
                        section = ts.section_in_packet(pkt, 'PMT')[1]
                        pmt_copies[section] += 1
                        if pmt is None:
                            pmt = ts.Pmt(section)
                            private = {p: PesCollector()
                                       for t, p, _ in pmt.streams
                                       if t == ts.PRIVATE_PES}
                    elif pid in private:
                        off = ts.payload_start(pkt)
                        if off is not None:
                            private[pid].packet(pkt[1] & 0x40, pkt[off:])
                except ts.TsError as e:
                    problems.append('%s (packet %d)' % (e, n - 1))
                    pat = pat or []
            else:
                if whole < len(block):
                    problems.append('the file ends %d bytes into a packet '
                                    '(cut short)' % (len(block) - whole))
                continue
            break
    if n == 0 or counts[ts.PAT_PID] == 0 and pmt is None:
        print('not a transport stream (%s)'
              % (problems[0] if problems else 'no PAT'))
        return False
    print('%d packets' % n)
    ok, telemetry = show_psi(pat, pmt_pid, pmt, pmt_copies)
    print('packets per PID:')
    for pid in sorted(counts):
        print('  %#06x %8d  continuity errors %d'
              % (pid, counts[pid], cc_errors[pid]))
    print('continuity errors: %d' % sum(cc_errors.values()))
    if pcr_first is not None:
        print('PCR: %.3f s .. %.3f s (%.3f s)'
              % (pcr_first / ts.CLOCK_HZ, pcr_last / ts.CLOCK_HZ,
                 (pcr_last - pcr_first) / ts.CLOCK_HZ))
    for pid, pes in sorted(private.items()):
        pes.finish()
        sizes = ', '.join('%d x %d' % (k, v) for k, v in sorted(pes.sizes.items()))
        what = 'telemetry' if pid == telemetry else 'private (not telemetry)'
        print('%s PID %#06x: %d PES, payload sizes %s%s'
              % (what, pid, pes.count, sizes or '-',
                 ', %d incomplete' % pes.incomplete if pes.incomplete else ''))
        if pid == telemetry:
            print('  GPS records (128-byte payloads): %d'
                  % pes.sizes[ts.PAYLOAD_SIZE])
            for name, payload in (('first', pes.first), ('last', pes.last)):
                if payload is not None:
                    rec = records.GPSRecord.unpack(payload[ts.PREFIX_SIZE:])
                    print('  %-6s %s' % (name + ':', rec.describe()))
    if telemetry is None:
        print('telemetry: none (no type 0x06 stream registered as TCTP/0xe1)')
    for p in problems:
        print('problem: ' + p)
    return ok and not problems and not cc_errors


def is_ts(path):
    if path.lower().endswith(TS_SUFFIXES):
        return True
    with open(path, 'rb') as f:
        head = f.read(ts.PACKET + 1)
    return len(head) > ts.PACKET and head[0] == head[ts.PACKET] == ts.SYNC


def check(path):
    size = os.path.getsize(path)
    print('%s (%d bytes)' % (path, size))
    return (check_ts if is_ts(path) else check_mp4)(path, size)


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
