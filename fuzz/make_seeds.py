#!/usr/bin/env python3
"""Write the small seed files of the fuzz corpora (run from anywhere).

corpus/mp4/: MP4 files the walkers accept or refuse in each way they can.
corpus/record_time/: inputs of fuzz_record_time (a 20-byte query, then
88-byte GPS records).
corpus/ts/: transport streams made by the fixture tool, cut down to a few KB
(every table and telemetry packet, and the first and last few PES starts of
the video and audio), in the layouts and with the marks the reader tells
apart.
corpus/settings/: settings files as a user writes them, and broken ones.
corpus/map_addresses/: inputs of fuzz_map_addresses (flags, zoom and the
centre, then the server, key, provider, tile server and program folder,
each ended by a 0 byte).
corpus/navigation/: inputs of fuzz_navigation (flags, then the address, a 0
byte and the page base).
corpus/mdat_walker/: inputs of fuzz_mdat_walker (flags, log2_max_frame_num
- 4, PPS id, largest gap / 8, then media data of H.264 samples and audio
frames as the repair walks them), and cut MP4 files for its diagnosis.
corpus/drives/: inputs of fuzz_drives (a byte of kind, a byte of cap, then
88-byte GPS records), and pick addresses and names as text.
"""

import os
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))


def atom(kind, payload=b''):
    return struct.pack('>I', 8 + len(payload)) + kind + payload


def atom64(kind, payload=b''):
    return struct.pack('>I', 1) + kind + struct.pack('>Q', 16 + len(payload)) + payload


def header(size, kind):
    return struct.pack('>I', size) + kind


def record(i, second=0, lat=b'N', lon=b'E', status=b'A', year=2015):
    head = struct.pack('<dd', 1046.5 + i, 10641.6 + i) + bytes(28)
    flags = lat + lon + status + b'\0'
    time = struct.pack('<7i', 12, 0, second + i, 0, year, 6, 1)
    return head + flags + time + bytes(12)


def records(n, **kw):
    return b''.join(record(i, **kw) for i in range(n))


def moov(*udta_children):
    return atom(b'moov', atom(b'mvhd', bytes(12)) + atom(b'udta', b''.join(udta_children)))


FTYP = atom(b'ftyp', b'isom\0\0\0\0')
MDAT = atom(b'mdat', bytes(16) + b'$GPRMC,120000,A' + bytes(4))

MP4_SEEDS = {
    'moov_last.mp4': FTYP + MDAT + moov(atom(b'gxyz', bytes(80)), atom(b'fram', records(3))),
    'moov_first.mp4': FTYP + moov(atom(b'fram', records(2))) + MDAT,
    'mdat_64bit.mp4': FTYP + atom64(b'mdat', bytes(24)) + moov(atom(b'fram', records(1))),
    'gxyz_only.mp4': FTYP + moov(atom(b'gxyz', bytes(40))),
    'gp_text.mp4': FTYP + struct.pack('>I', 0x2c2c2c2c) + b'$GPRMC,120000,A,1046.5,N',
    'free_open_ended.mp4': FTYP + header(0, b'free') + bytes(20),
    'mdat_open_ended.mp4': FTYP + header(0, b'mdat') + bytes(20),
    'fram_past_end.mp4': moov(header(8 + 88 * 50, b'fram') + records(2)),
}


def query(time_ms, position, last, kind):
    return struct.pack('<qfiB', time_ms, position, last, kind) + bytes(3)


RECORD_TIME_SEEDS = {
    'mp4_three.bin': query(500, 0.0, -1, 0) + records(3),
    'mp4_bound.bin': query(1000, 0.0, 0, 0) + records(4),
    'ts_south_west.bin': query(0, 0.5, -1, 1) + records(2, lat=b'S', lon=b'W'),
    'mp4_zero_date.bin': query(0, 0.0, -1, 0) + records(3, year=0),
}


PACKET = 188
TELEMETRY_PID = 0x300
KEEP_PES_STARTS = 3


def cut_down(stream):
    """PAT, PMT and telemetry packets, plus the first and last few packets
    that start a PES on each other PID (their headers carry the times the
    duration comes from). Other packets go."""
    packets = [stream[i:i + PACKET] for i in range(0, len(stream) - PACKET + 1, PACKET)]
    pid = lambda p: ((p[1] & 0x1F) << 8) | p[2]
    starts = {}
    for i, p in enumerate(packets):
        if p[1] & 0x40:
            starts.setdefault(pid(p), []).append(i)
    keep = set()
    seen_tables = {}
    for i, p in enumerate(packets):
        q = pid(p)
        if q == TELEMETRY_PID:
            keep.add(i)
        elif q in (0, 0x1000) and seen_tables.get(q, 0) < 2:
            seen_tables[q] = seen_tables.get(q, 0) + 1
            keep.add(i)
    for q, found in starts.items():
        if q not in (0, 0x1000, 0x11, TELEMETRY_PID):
            keep.update(found[:KEEP_PES_STARTS] + found[-KEEP_PES_STARTS:])
    return b''.join(packets[i] for i in sorted(keep))


def with_stride(stream, stride):
    pad = bytes(stride - PACKET)
    packets = [stream[i:i + PACKET] for i in range(0, len(stream), PACKET)]
    if stride == 192:
        return b''.join(pad + p for p in packets)
    return b''.join(p + pad for p in packets)


def ts_seeds():
    tool = os.path.join(HERE, '..', 'tools', 'make_recording.py')
    with tempfile.TemporaryDirectory() as tmp:
        subprocess.run([sys.executable, tool, '--fixture-set', tmp], check=True, stdout=subprocess.DEVNULL)
        read = lambda name: open(os.path.join(tmp, name), 'rb').read()
        short = cut_down(read('short_3s.ts'))
        return {
            'short_3s.ts': short,
            'short_3s_192.ts': with_stride(short, 192),
            'short_3s_204.ts': with_stride(short, 204),
            'sizes.ts': cut_down(read('sizes.ts')),
            'wrong_registration.ts': cut_down(read('wrong_registration.ts'))[:4 * PACKET * 4],
            'cut.ts': cut_down(read('cut.ts')),
        }


SETTINGS_SEEDS = {
    'keyed.conf': b'[Maps]\nServer=https://maps.googleapis.com\nKey=AIzaSyExampleKey0123456789\n',
    'osm_local.conf': b'[Maps]\nProvider=osm\nTileServer=http://127.0.0.1:8080/tiles/{z}/{x}/{y}.png\n',
    'subdomains.conf': b'# viewer settings\n[General]\nLanguage=en\n\n[Maps]\nProvider=OSM\n'
                       b'TileServer=HTTPS://{s}.tiles.example.org/{z}/{y}/{x}{r}.png?key=a%20b&x=1\n',
    'quoted.conf': b'[Maps]\nServer="http://[::1]:3000/"\nKey = "k\\"ey\\twith escapes"\nProvider=google\n',
    'crlf_bom.conf': b'\xef\xbb\xbf[Maps]\r\nServer=http://localhost:65535/\r\nKey=$HOME\r\n',
    'latin1.conf': b'[Maps]\r\nKey=caf\xe9 cl\xe9\nProvider=Google\n',
    'nested.conf': b'[Maps/Old]\nServer=http://a.example\n[Maps]\nServer=http://b.example:81\nKey=\n',
    'maps_twice.conf': b'[Maps]\nKey=AIzaSyExampleKey\n[General]\nLanguage=de\n[Maps]\nProvider=osm\n',
    'broken.conf': b'\x00\xff[[[Maps\n=\n[Maps]\nServer=ftp://x\n'
                   b'TileServer=http://x/{z}/{x}/{y}\'"</script>\n',
}


def addresses(fields, flags=0, zoom=13, lat=10.775, lon=106.693333):
    head = struct.pack('<Bidd', flags, zoom, lat, lon)
    return head + b''.join(f + b'\0' for f in fields)


MAP_ADDRESS_SEEDS = {
    'google.bin': addresses([b'https://maps.googleapis.com', b'AIzaSyExampleKey', b'google',
                             b'https://tile.openstreetmap.org/{z}/{x}/{y}.png', b'/usr/lib/orvana']),
    'local.bin': addresses([b'http://127.0.0.1:8123/', b'k&sensor=true x', b'osm',
                            b'http://[::1]:81/{z}-{x}-{y}', b'C:\\Program Files\\Orvana'], flags=1),
    'subdomains.bin': addresses([b'HTTP://Maps.Example.org:8080', b'', b'GooGle',
                                 b'HTTPS://{s}.tiles.example.org/{z}/{y}/{x}{r}.png?key=a%20b&x=1',
                                 b'/opt/orvana'], zoom=7, lat=-33.86882, lon=151.209296),
    'hostile.bin': addresses([b'https://maps.example.org"></script><script>', b'"<>\'\n', b'OSM',
                              b"http://x/{z}/{x}/{y}'</script><script>alert(1)//",
                              b'/tmp/it\'s "x"\n</script><!--<script>\\y\xe2\x80\xa8'],
                             lat=float('nan'), lon=-1e300),
    'header_only.bin': struct.pack('<Bidd', 0, 0, 0.0, 0.0),
}


NAVIGATION_BASE = b'file:///usr/lib/orvana/'
NAVIGATION_SEEDS = {
    'page.bin': b'\0' + NAVIGATION_BASE + b'\0' + NAVIGATION_BASE,
    'clicked_link.bin': b'\2https://www.openstreetmap.org/copyright\0' + NAVIGATION_BASE,
    'new_window.bin': b'\3HTTP://example.org/terms\0' + NAVIGATION_BASE,
    'blank_frame.bin': b'\0about:blank\0' + NAVIGATION_BASE,
    'script.bin': b'\1javascript:alert(1)\0' + NAVIGATION_BASE,
    'blank_in_link.bin': b'\2https://exa mple.org/\0',
    'base_itself.bin': b'\6file:///usr/lib/orvana/index.html',
}


def drive(n, kind=0, cap=10, jump_at=None, bad_year_at=None, void_at=None):
    out = bytes([kind, cap])
    for i in range(n):
        r = bytearray(record(0, second=i))
        lat = 1046.5 + i * 0.01 + (5.0 if i == jump_at else 0.0)
        r[0:8] = struct.pack('<d', lat)
        if i == bad_year_at:
            r[64:68] = struct.pack('<i', 2099)
        if i == void_at:
            r[46:47] = b'V'
        out += bytes(r)
    return out


DRIVES_SEEDS = {
    'steady.bin': drive(60),
    'steady_ts.bin': drive(30, kind=1, cap=3),
    'jump.bin': drive(20, jump_at=7),
    'bad_year.bin': drive(20, bad_year_at=5),
    'void.bin': drive(20, void_at=3),
    'pick.txt': b'orvana-track:pick?recording=2&ms=61500',
    'pick_long.txt': b'orvana-track:pick?recording=999999999&ms=999999999999999',
    'name.txt': b'd01_2015-06-30-14-05-09.ts',
}


def ue(v):
    x = v + 1
    return '0' * (x.bit_length() - 1) + format(x, 'b')


def nal_unit(header_byte, bits, filler, length_size=4):
    bits += '1'
    bits += '0' * (-len(bits) % 8)
    body = bytes([header_byte]) + int(bits, 2).to_bytes(len(bits) // 8, 'big') \
        + bytes(0x11 + i % 200 for i in range(filler))
    return len(body).to_bytes(length_size, 'big') + body


def picture(idr, frame_num, filler=120, slices=1, sei=False, length_size=4):
    out = b''
    if sei:
        out += (6).to_bytes(length_size, 'big') + bytes([0x06, 0x05, 0x02, 0xAA, 0xBB, 0x80])
    for i in range(slices):
        bits = ue(i * 100) + ue(7 if idr else 5) + ue(0) + format(frame_num, '04b')
        out += nal_unit(0x65 if idr else 0x41, bits, filler, length_size)
    return out


def sound(n):
    return bytes([0xFF, n]) + bytes(0x20 + i for i in range(n - 2))


def media(pictures=8, length_size=4, slices=1):
    out = sound(50)
    for i in range(pictures):
        out += picture(i % 4 == 0, i % 4, 80 + 13 * i, slices, i == 0, length_size)
        out += sound(30 + i) + (sound(44) if i % 2 else b'')
    return out


def walker_seeds():
    walk = bytes([0, 0, 0, 32])
    drive = walk + media()
    garbled = bytearray(drive)
    garbled[400:700] = bytes((i * 73 + 11) % 256 for i in range(300))
    cut_mp4 = FTYP + header(8 + 4000, b'mdat') + media(3)
    return {
        'drive.bin': drive,
        'cut_in_picture.bin': drive[:len(drive) * 2 // 3],
        'garbage.bin': bytes(garbled),
        'two_byte_lengths.bin': bytes([1, 0, 0, 32]) + media(4, length_size=2),
        'slices.bin': walk + media(4, slices=3),
        'no_sound.bin': bytes([0, 0, 0, 0]) + b''.join(picture(i == 0, i) for i in range(5)),
        'mp4_index_missing.mp4': cut_mp4,
        'mp4_cut_in_fram.mp4': (FTYP + MDAT + moov(atom(b'gxyz', bytes(80)), atom(b'fram', records(3))))[:-100],
    }


def write_all(folder, seeds):
    path = os.path.join(HERE, 'corpus', folder)
    os.makedirs(path, exist_ok=True)
    for name, data in seeds.items():
        with open(os.path.join(path, name), 'wb') as f:
            f.write(data)


if __name__ == '__main__':
    write_all('mp4', MP4_SEEDS)
    write_all('record_time', RECORD_TIME_SEEDS)
    write_all('ts', ts_seeds())
    write_all('settings', SETTINGS_SEEDS)
    write_all('map_addresses', MAP_ADDRESS_SEEDS)
    write_all('navigation', NAVIGATION_SEEDS)
    write_all('drives', DRIVES_SEEDS)
    write_all('mdat_walker', walker_seeds())
