"""The base video: H.264 + AAC made by the ffmpeg command."""

import shutil
import subprocess


class ToolError(Exception):
    """A failure worth one clear line to the user."""


def parse_size(text):
    try:
        w, h = (int(v) for v in text.lower().split('x'))
    except ValueError:
        raise ToolError('size must look like 320x240, not %r' % text)
    if w < 16 or h < 16 or w % 2 or h % 2:
        raise ToolError('size must be even and at least 16x16: %r' % text)
    return w, h


def encode_base(out, seconds, size, fps=25, hue=0, container='mp4',
                video_kbps=None):
    """Encode `seconds` of moving test picture with a beeping tone.

    One keyframe per second keeps seeks in tests cheap and exact enough.
    The MP4 comes out with moov after mdat (ffmpeg's default).
    video_kbps: a fixed video bitrate (for files of a chosen size) instead
    of constant quality.
    """
    ffmpeg = shutil.which('ffmpeg')
    if ffmpeg is None:
        raise ToolError('the ffmpeg command was not found on PATH')
    w, h = size
    video = 'testsrc2=size=%dx%d:rate=%d:duration=%d' % (w, h, fps, seconds)
    if hue:
        video += ',hue=h=%d' % hue
    audio = 'sine=frequency=440:beep_factor=4:sample_rate=48000:duration=%d' % seconds
    if video_kbps:
        rate = ['-b:v', '%dk' % video_kbps, '-maxrate', '%dk' % video_kbps,
                '-bufsize', '%dk' % (2 * video_kbps)]
    else:
        rate = ['-crf', '28']
    cmd = [ffmpeg, '-nostdin', '-hide_banner', '-v', 'error', '-y',
           '-f', 'lavfi', '-i', video,
           '-f', 'lavfi', '-i', audio,
           '-c:v', 'libx264', '-preset', 'ultrafast'] + rate + [
           '-pix_fmt', 'yuv420p', '-g', str(fps),
           '-c:a', 'aac', '-b:a', '64k', '-ac', '1',
           '-shortest', '-f', container, out]
    run_ffmpeg(cmd)


def run_ffmpeg(cmd):
    try:
        proc = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    except OSError as e:
        raise ToolError('could not run ffmpeg: %s' % e)
    if proc.returncode != 0:
        tail = proc.stderr.decode('utf-8', 'replace').strip().splitlines()[-5:]
        raise ToolError('ffmpeg failed (exit %d): %s'
                        % (proc.returncode, ' | '.join(tail) or 'no message'))
