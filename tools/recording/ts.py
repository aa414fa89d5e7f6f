"""MPEG-2 transport stream: packets, PAT/PMT sections, PES, and the
insertion of the camera's telemetry stream.

The telemetry is a private PES stream (stream_type 0x06) that the PMT marks
with a registration descriptor "TCTP" + 0xE1. Each PES carries 128 bytes:
40 bytes the reader skips, then one 88-byte GPS record.

add_telemetry() streams packet by packet, so looped files of hundreds of
megabytes pass through without being held in memory.
"""

import struct

PACKET = 188
SYNC = 0x47
PAT_PID = 0x0000
NULL_PID = 0x1FFF
TELEMETRY_PID = 0x0300
PRIVATE_PES = 0x06
REGISTRATION_TAG = 0x05
FORMAT_ID = b'TCTP'
TELEMETRY_BYTE = 0xE1
PAYLOAD_SIZE = 128
PREFIX_SIZE = 40
PRIVATE_STREAM_1 = 0xBD
CLOCK_HZ = 90000
_PTS_WRAP = 1 << 33

STREAM_TYPES = {
    0x01: 'MPEG-1 video', 0x02: 'MPEG-2 video', 0x03: 'MPEG-1 audio',
    0x04: 'MPEG-2 audio', 0x06: 'private PES', 0x0F: 'AAC (ADTS)',
    0x10: 'MPEG-4 video', 0x11: 'AAC (LATM)', 0x15: 'metadata PES',
    0x1B: 'H.264', 0x24: 'HEVC', 0x81: 'AC-3',
}
VIDEO_TYPES = (0x01, 0x02, 0x10, 0x1B, 0x24)


class TsError(Exception):
    pass


def _crc_table():
    table = []
    for i in range(256):
        c = i << 24
        for _ in range(8):
            c = ((c << 1) ^ 0x04C11DB7) if c & 0x80000000 else (c << 1)
        table.append(c & 0xFFFFFFFF)
    return table


_CRC_TABLE = _crc_table()


def crc32_mpeg(data):
    """CRC-32/MPEG-2: no reflection, no final xor. A section including its
    own CRC gives 0."""
    crc = 0xFFFFFFFF
    for b in data:
        crc = ((crc << 8) & 0xFFFFFFFF) ^ _CRC_TABLE[(crc >> 24) ^ b]
    return crc


def registration_info(byte=TELEMETRY_BYTE):
    """ES_info with the telemetry registration; the 3 trailing bytes are
    unused padding the camera also writes."""
    body = FORMAT_ID + bytes([byte, 0x01, 0x00, 0x00])
    return bytes([REGISTRATION_TAG, len(body)]) + body


# --- packets -----------------------------------------------------------

def pid_of(pkt, at=0):
    return ((pkt[at + 1] & 0x1F) << 8) | pkt[at + 2]


def payload_start(pkt, at=0):
    """Offset of the payload within the packet, or None if it has none."""
    afc = (pkt[at + 3] >> 4) & 3
    if not afc & 1:
        return None
    off = 4
    if afc & 2:
        off += 1 + pkt[at + 4]
    return off if off <= PACKET else None


def pcr_of(pkt):
    """The PCR base (90 kHz) if the adaptation field carries one."""
    if (pkt[3] >> 4) & 2 and pkt[4] >= 7 and pkt[5] & 0x10:
        b = pkt[6:11]
        return (b[0] << 25) | (b[1] << 17) | (b[2] << 9) | (b[3] << 1) | (b[4] >> 7)
    return None


# --- PSI sections ------------------------------------------------------

def section_in_packet(pkt, what):
    """(offset, bytes) of the section that starts in this packet.

    Only sections that end in the same packet are handled; ffmpeg's PAT
    and PMT always do.
    """
    if not pkt[1] & 0x40:
        raise TsError('%s packet continues a section; sections spanning '
                      'packets are not handled' % what)
    off = payload_start(pkt)
    if off is None or off >= PACKET:
        raise TsError('%s packet has no payload' % what)
    start = off + 1 + pkt[off]
    if start + 3 > PACKET:
        raise TsError('%s pointer field points past the packet' % what)
    length = ((pkt[start + 1] & 0x0F) << 8) | pkt[start + 2]
    end = start + 3 + length
    if end > PACKET:
        raise TsError('%s section (%d bytes) continues in the next packet; '
                      'only one-packet sections are handled'
                      % (what, 3 + length))
    section = bytes(pkt[start:end])
    if length < 9 or crc32_mpeg(section) != 0:
        raise TsError('%s section has a bad length or CRC' % what)
    return start, section


def parse_pat(section):
    """[(program_number, PMT PID)] without the network PID entry."""
    if section[0] != 0x00:
        raise TsError('PAT table_id is %#x' % section[0])
    out = []
    for i in range(8, len(section) - 4, 4):
        number, pid = struct.unpack_from('>HH', section, i)
        if number:
            out.append((number, pid & 0x1FFF))
    return out


class Pmt:
    def __init__(self, section):
        if section[0] != 0x02:
            raise TsError('PMT table_id is %#x' % section[0])
        self.section = section
        self.program = struct.unpack_from('>H', section, 3)[0]
        self.version = (section[5] >> 1) & 0x1F
        self.pcr_pid = struct.unpack_from('>H', section, 8)[0] & 0x1FFF
        info_len = struct.unpack_from('>H', section, 10)[0] & 0x0FFF
        pos = 12 + info_len
        end = len(section) - 4
        self.streams = []    # (stream_type, pid, es_info)
        while pos + 5 <= end:
            stype = section[pos]
            pid = struct.unpack_from('>H', section, pos + 1)[0] & 0x1FFF
            es_len = struct.unpack_from('>H', section, pos + 3)[0] & 0x0FFF
            if pos + 5 + es_len > end:
                raise TsError('PMT ES_info of PID %#x runs past the section'
                              % pid)
            self.streams.append((stype, pid, section[pos + 5:pos + 5 + es_len]))
            pos += 5 + es_len
        if pos != end:
            raise TsError('PMT stream loop does not fill the section')

    def with_stream(self, stype, pid, es_info):
        """The section with one more ES entry, lengths and CRC redone."""
        entry = struct.pack('>BHH', stype, 0xE000 | pid, 0xF000 | len(es_info))
        body = bytearray(self.section[:-4]) + entry + es_info
        length = len(body) + 4 - 3
        if length > 1021:
            raise TsError('PMT section would exceed 1021 bytes')
        body[1] = (body[1] & 0xF0) | (length >> 8)
        body[2] = length & 0xFF
        return bytes(body) + struct.pack('>I', crc32_mpeg(body))

    def clock_pid(self):
        """The stream whose decode times place the telemetry: video first."""
        for stype, pid, _ in self.streams:
            if stype in VIDEO_TYPES:
                return pid
        if self.streams:
            return self.streams[0][1]
        raise TsError('PMT lists no elementary streams')


def descriptors(info):
    pos = 0
    while pos + 2 <= len(info):
        tag, n = info[pos], info[pos + 1]
        yield tag, bytes(info[pos + 2:pos + 2 + n])
        pos += 2 + n


def is_telemetry(stype, es_info):
    if stype != PRIVATE_PES:
        return False
    return any(tag == REGISTRATION_TAG and len(body) >= 5
               and body[:4] == FORMAT_ID and body[4] == TELEMETRY_BYTE
               for tag, body in descriptors(es_info))


# --- PES ---------------------------------------------------------------

def encode_pts(pts, prefix=0x2):
    pts %= _PTS_WRAP
    return bytes([(prefix << 4) | ((pts >> 29) & 0x0E) | 1,
                  (pts >> 22) & 0xFF, ((pts >> 14) & 0xFE) | 1,
                  (pts >> 7) & 0xFF, ((pts << 1) & 0xFE) | 1])


def decode_pts(b, at=0):
    return (((b[at] >> 1) & 7) << 30) | (b[at + 1] << 22) | \
        ((b[at + 2] >> 1) << 15) | (b[at + 3] << 7) | (b[at + 4] >> 1)


def pes_times(pkt, off):
    """(PTS, DTS) of a PES that starts at pkt[off]; either may be None."""
    if off + 14 > PACKET or pkt[off:off + 3] != b'\x00\x00\x01':
        return None, None
    flags = pkt[off + 7] >> 6
    pts = decode_pts(pkt, off + 9) if flags & 2 else None
    dts = decode_pts(pkt, off + 14) if flags == 3 and off + 19 <= PACKET else None
    return pts, dts


def pes_packet(payload, pts, stream_id=PRIVATE_STREAM_1):
    # data_alignment_indicator set: each PES holds exactly one record.
    header = b'\x84\x80\x05' + encode_pts(pts)
    length = len(header) + len(payload)
    if length > 0xFFFF:
        raise TsError('PES payload of %d bytes is too long' % len(payload))
    return b'\x00\x00\x01' + bytes([stream_id]) + struct.pack('>H', length) \
        + header + payload


def packetize(pid, pes, cc):
    """TS packets for one PES, stuffed so the PES ends with the last packet.
    Returns (bytes, next continuity counter)."""
    out = bytearray()
    pos = 0
    while pos < len(pes):
        chunk = pes[pos:pos + PACKET - 4]
        pos += len(chunk)
        stuff = PACKET - 4 - len(chunk)
        if stuff == 0:
            afc, af = 1, b''
        elif stuff == 1:
            afc, af = 3, b'\x00'
        else:
            afc, af = 3, bytes([stuff - 1, 0x00]) + b'\xff' * (stuff - 2)
        out += bytes([SYNC, (0x40 if pos == len(chunk) else 0) | (pid >> 8),
                      pid & 0xFF, (afc << 4) | cc]) + af + chunk
        cc = (cc + 1) & 0x0F
    return bytes(out), cc


def telemetry_payload(index, record, size=PAYLOAD_SIZE):
    """The 128-byte layout (a small header, then the record) cut or padded
    to `size`; only size 128 is a valid telemetry payload."""
    head = struct.pack('<4sII', b'GPS\x00', index, size)
    full = head + bytes(PREFIX_SIZE - len(head)) + record
    assert len(full) == PAYLOAD_SIZE
    if size <= PAYLOAD_SIZE:
        return full[:size]
    return full + bytes(size - PAYLOAD_SIZE)


# --- rewriting ---------------------------------------------------------

class Emitted:
    __slots__ = ('index', 'size', 'pts', 'end')

    def __init__(self, index, size, pts, end):
        self.index, self.size, self.pts, self.end = index, size, pts, end


def add_telemetry(src, dst, payload_for, count=None, es_info=None,
                  pid=TELEMETRY_PID, block_packets=8192):
    """Copy a transport stream from src to dst, adding the telemetry stream.

    payload_for(k): the PES payload of second k, called in order. count:
    how many; the ones the stream time never reaches are appended at the
    end. None: one per second for as long as the stream lasts.
    Returns [Emitted] with each PES's end offset in dst.
    """
    if es_info is None:
        es_info = registration_info()
    pmt_pid = clock_pid = None
    rewritten = {}       # original PMT section -> section with telemetry
    base = None          # PTS of second 0
    last_clock = wrap = 0
    k = 0
    cc = 0
    in_pos = out_pos = 0
    emitted = []

    def emit_due(clock):
        nonlocal k, cc, out_pos
        while (count is None or k < count) and \
                (clock is None or clock >= base + k * CLOCK_HZ):
            payload = payload_for(k)
            pts = base + k * CLOCK_HZ
            data, cc = packetize(pid, pes_packet(payload, pts), cc)
            dst.write(data)
            out_pos += len(data)
            emitted.append(Emitted(k, len(payload), pts, out_pos))
            k += 1

    while True:
        block = src.read(PACKET * block_packets)
        if not block:
            break
        whole = len(block) - len(block) % PACKET
        run = 0           # start of the bytes not yet written
        for i in range(0, whole, PACKET):
            if block[i] != SYNC:
                raise TsError('no sync byte at input offset %d'
                              % (in_pos + i))
            p = ((block[i + 1] & 0x1F) << 8) | block[i + 2]
            if p == clock_pid:
                if not block[i + 1] & 0x40:
                    continue
                pkt = block[i:i + PACKET]
                off = payload_start(pkt)
                if off is None:
                    continue
                pts, dts = pes_times(pkt, off)
                t = dts if dts is not None else pts
                if t is None:
                    continue
                if base is None:
                    base = pts
                    last_clock = t
                if t + wrap < last_clock - _PTS_WRAP // 2:
                    wrap += _PTS_WRAP
                t += wrap
                last_clock = t
                if t >= base + k * CLOCK_HZ and (count is None or k < count):
                    dst.write(block[run:i])
                    out_pos += i - run
                    run = i
                    emit_due(t)
            elif p == pmt_pid:
                pkt = block[i:i + PACKET]
                start, section = section_in_packet(pkt, 'PMT')
                new = rewritten.get(section)
                if new is None:
                    pmt = Pmt(section)
                    used = {s[1] for s in pmt.streams} | {pmt.pcr_pid, pmt_pid}
                    if pid in used or pid < 0x20 or pid >= NULL_PID:
                        raise TsError('PID %#x is taken or reserved' % pid)
                    if clock_pid is None:
                        clock_pid = pmt.clock_pid()
                    new = pmt.with_stream(PRIVATE_PES, pid, es_info)
                    if len(new) > PACKET - start:
                        raise TsError('the PMT with the telemetry stream no '
                                      'longer fits one packet')
                    rewritten[section] = new
                dst.write(block[run:i])
                packet = bytes(pkt[:start]) + new
                dst.write(packet + b'\xff' * (PACKET - len(packet)))
                out_pos += i - run + PACKET
                run = i + PACKET
            elif p == PAT_PID and pmt_pid is None:
                _, section = section_in_packet(block[i:i + PACKET], 'PAT')
                programs = parse_pat(section)
                if not programs:
                    raise TsError('the PAT lists no program')
                pmt_pid = programs[0][1]
            elif p == pid:
                raise TsError('the input already uses PID %#x' % pid)
        if whole < len(block):
            raise TsError('input ends %d bytes into a packet'
                          % (len(block) - whole))
        dst.write(block[run:])
        out_pos += len(block) - run
        in_pos += len(block)
    if pmt_pid is None or clock_pid is None:
        raise TsError('no PAT or PMT found: not a transport stream from ffmpeg?')
    if base is None:
        raise TsError('no timed PES on PID %#x to place the telemetry by'
                      % clock_pid)
    if count is not None:
        emit_due(None)
    return emitted
