#!/usr/bin/env bash
# Installs what is missing, builds, makes the demo recordings (a drive with
# GPS) if they are not there, and opens the viewer on the first one. Without
# a display it runs the viewer under Xvfb for a few seconds and saves a
# screenshot.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo

demo=$PWD/demo
if ! ls "$demo"/*.MP4 >/dev/null 2>&1; then
  python3 tools/make_recording.py --demo "$demo"
fi
first=$(ls "$demo"/*.MP4 | head -n 1)

if [ -n "${DISPLAY:-}" ]; then
  exec build/bin/orvana "$first"
fi

shot=$demo/screenshot.png
# The window set sits right of the screen's centre: the picture keeps that
# part of the screen.
# Xvfb has no GPU: the map's web view draws without the engine's
# accelerated compositing there.
WEBKIT_DISABLE_COMPOSITING_MODE=1 WEBKIT_DISABLE_DMABUF_RENDERER=1 \
xvfb-run -a -s "-screen 0 1600x1200x24" bash -c '
  "$1" "$2" & pid=$!
  sleep 6
  ffmpeg -v error -y -f x11grab -video_size 1600x1200 -i "$DISPLAY" -frames:v 1 \
    -vf crop=1240:650:180:275 "$3"
  kill $pid; wait $pid 2>/dev/null || true
' _ "$PWD/build/bin/orvana" "$first" "$shot"
echo "No display: ran the viewer under Xvfb on $first for a few seconds."
echo "Screenshot: $shot"
