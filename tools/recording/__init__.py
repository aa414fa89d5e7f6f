"""Building blocks of the fixture tool that makes dash-camera recordings.

records: the simulated drive, the 88-byte GPS and 40-byte G-sensor records,
         the expected-output CSV (container independent).
encode:  the ffmpeg encode of the base video.
mp4:     MP4 box walking and the insertion of the telemetry into moov/udta.
ts:      MPEG-2 transport stream packets and PAT/PMT sections, and the
         insertion of the private telemetry PES stream.
output:  atomic writes.
"""
