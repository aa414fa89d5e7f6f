"""Simulated drive and the camera's binary telemetry records.

Nothing here knows about containers: MP4 and transport-stream writers take
the packed records from here.
"""

import datetime
import math
import struct

GPS_RECORD_SIZE = 88
GSENSOR_RECORD_SIZE = 40
GSENSOR_PER_SECOND = 10

# lat, lon doubles; 28 unused; three letters; 1 unused; hour, minute,
# second, fourth time word; year, month, day; 12 unused.
_GPS = struct.Struct('<2d28x3sx4i3i12x')
# Free-form G-sensor sample: milliseconds since start, x, y, z.
_GSENSOR = struct.Struct('<I3h30x')
assert _GPS.size == GPS_RECORD_SIZE and _GSENSOR.size == GSENSOR_RECORD_SIZE

CSV_HEADER = ('index,date,time,lat_ddmm,lon_ddmm,lat_hemi,lon_hemi,status,'
              'latitude,longitude')

_METRES_PER_DEGREE = 111320.0


class GPSRecord:
    """One fix: ddmm.mmmm magnitudes, hemisphere letters, status, time."""

    def __init__(self, lat, lon, lat_hemi, lon_hemi, status, when):
        self.lat = lat
        self.lon = lon
        self.lat_hemi = lat_hemi
        self.lon_hemi = lon_hemi
        self.status = status
        self.when = when

    def pack(self):
        w = self.when
        letters = (self.lat_hemi + self.lon_hemi + self.status).encode('ascii')
        return _GPS.pack(self.lat, self.lon, letters,
                         w.hour, w.minute, w.second, 0,
                         w.year, w.month, w.day)

    @classmethod
    def unpack(cls, raw):
        """Decode 88 bytes; the date stays raw numbers, it may be junk."""
        lat, lon, letters, hh, mm, ss, _, y, mo, d = _GPS.unpack(raw)
        letters = letters.decode('latin-1')
        return cls(lat, lon, letters[0], letters[1], letters[2],
                   (y, mo, d, hh, mm, ss))

    def describe(self):
        w = self.when
        if isinstance(w, datetime.datetime):
            w = (w.year, w.month, w.day, w.hour, w.minute, w.second)
        return ('%04d-%02d-%02d %02d:%02d:%02d %.4f%s %.4f%s status %s'
                % (w + (self.lat, self.lat_hemi, self.lon, self.lon_hemi,
                        self.status)))


def ddmm_to_degrees(ddmm):
    """Exact inverse of degrees_to_ddmm for the magnitudes we write."""
    deg = int(ddmm) // 100
    return deg + (ddmm - 100 * deg) / 60.0


def degrees_to_ddmm(deg):
    """Non-negative ddmm.mmmm rounded to 4 decimals, like NMEA text."""
    a = abs(deg)
    whole = int(a)
    minutes = round((a - whole) * 60.0, 4)
    if minutes >= 60.0:
        whole, minutes = whole + 1, 0.0
    return round(whole * 100 + minutes, 4)


def parse_start(text):
    return datetime.datetime.strptime(text, '%Y-%m-%dT%H:%M:%S')


class Drive:
    """A deterministic drive, one fix per second, that can be continued.

    Successive take() calls continue position, heading and clock, so that
    consecutive recordings of one drive join up.
    """

    def __init__(self, start, lat=1046.5, lon=10641.6, lat_hemi='N',
                 lon_hemi='E', status='A', heading=40.0):
        if lat_hemi not in ('N', 'S') or lon_hemi not in ('E', 'W'):
            raise ValueError('hemisphere letters must be N/S and E/W')
        if len(status) != 1 or not status.isascii():
            raise ValueError('status must be one ASCII character')
        if not (0 <= lat <= 9000 and 0 <= lon <= 18000):
            raise ValueError('latitude/longitude out of range (ddmm form)')
        if lat % 100 >= 60 or lon % 100 >= 60:
            raise ValueError('minutes part of ddmm must be below 60')
        self.when = start
        self.lat = ddmm_to_degrees(lat) * (-1 if lat_hemi == 'S' else 1)
        self.lon = ddmm_to_degrees(lon) * (-1 if lon_hemi == 'W' else 1)
        # Keep the user's start values bit-exact for the first record.
        self._first = (lat, lon, lat_hemi, lon_hemi)
        self.status = status
        self.heading = heading
        self.step = 0

    def _record(self):
        if self._first is not None:
            lat, lon, lat_hemi, lon_hemi = self._first
            self._first = None
        else:
            lat, lon = degrees_to_ddmm(self.lat), degrees_to_ddmm(self.lon)
            lat_hemi = 'S' if self.lat < 0 else 'N'
            lon_hemi = 'W' if self.lon < 0 else 'E'
        return GPSRecord(lat, lon, lat_hemi, lon_hemi, self.status, self.when)

    def _advance(self):
        # 30..60 km/h and a gently wandering heading.
        speed = 45.0 + 15.0 * math.sin(self.step / 9.0)
        self.heading = (self.heading + 0.6 + 2.5 * math.sin(self.step / 14.0)) % 360
        metres = speed / 3.6
        rad = math.radians(self.heading)
        self.lat += metres * math.cos(rad) / _METRES_PER_DEGREE
        cos_lat = max(math.cos(math.radians(self.lat)), 0.01)
        self.lon += metres * math.sin(rad) / (_METRES_PER_DEGREE * cos_lat)
        self.lat = max(-89.9, min(89.9, self.lat))
        if self.lon > 180.0:
            self.lon -= 360.0
        elif self.lon < -180.0:
            self.lon += 360.0
        self.when += datetime.timedelta(seconds=1)
        self.step += 1

    def take(self, seconds):
        out = []
        for _ in range(seconds):
            out.append(self._record())
            self._advance()
        return out


def gsensor_records(seconds, per_second=GSENSOR_PER_SECOND, start_index=0):
    """Packed G-sensor samples; contents are arbitrary but vary."""
    out = bytearray()
    for i in range(start_index, start_index + seconds * per_second):
        x = int(40 * math.sin(i / 7.0))
        y = int(25 * math.cos(i / 5.0))
        z = 256 + int(10 * math.sin(i / 3.0))
        out += _GSENSOR.pack(i * 1000 // per_second, x, y, z)
    return bytes(out)


def pack_gps_records(records):
    return b''.join(r.pack() for r in records)


def nmea_to_degrees(v):
    """Same arithmetic as the viewer: truncations toward zero, then /60."""
    d = int(v)
    d = abs(d) // 100 * (-1 if d < 0 else 1)
    return d + (v - 100 * d) / 60.0


def csv_text(records):
    """Rows exactly as orvana-gps prints them."""
    lines = [CSV_HEADER]
    for i, r in enumerate(records):
        w = r.when
        lat = nmea_to_degrees(r.lat)
        lon = nmea_to_degrees(r.lon)
        if r.lat_hemi == 'S':
            lat = -lat
        if r.lon_hemi == 'W':
            lon = -lon
        lines.append('%d,%04d-%02d-%02d,%02d:%02d:%02d,%.4f,%.4f,%s,%s,%s,%.6f,%.6f'
                     % (i, w.year, w.month, w.day, w.hour, w.minute, w.second,
                        r.lat, r.lon, r.lat_hemi, r.lon_hemi, r.status,
                        lat, lon))
    return '\n'.join(lines) + '\n'
