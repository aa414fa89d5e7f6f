#!/usr/bin/env bash
# Starts the viewer on generated recordings under the current display and
# checks from outside what a user would see.
set -uo pipefail
bin=$1
fixtures=$2
[ -n "${DISPLAY:-}" ] || { echo "FAIL: no display (run under xvfb-run)"; exit 1; }
command -v xdotool >/dev/null || { echo "FAIL: xdotool missing"; exit 1; }

pid=
errlog=$(mktemp)
cleanup() { [ -n "$pid" ] && kill "$pid" 2>/dev/null; wait 2>/dev/null; rm -f "$errlog"; }
trap cleanup EXIT
fail() { echo "FAIL: $*"; echo "--- the viewer's standard error:"; cat "$errlog"; exit 1; }

# Waits for a window whose title matches, up to 30 s (a viewer under the
# address sanitizer on a loaded machine has taken more than 15); prints its id.
wait_window() {
  local pattern=$1 id
  for _ in $(seq 1 300); do
    id=$(xdotool search --name "$pattern" 2>/dev/null | head -n 1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# Starts the viewer and waits for a window whose title matches; sets `pid`
# and `win`. Xvfb now and then refuses a connection right after a client
# was killed ("unable to open display", also for xdpyinfo): a start that the
# toolkit could not make for that is made again.
launch() {
  local pattern=$1 attempt
  shift
  for attempt in 1 2 3; do
    "$@" 2>"$errlog" &
    pid=$!
    win=$(wait_window "$pattern") && return 0
    kill -0 "$pid" 2>/dev/null && return 1
    wait "$pid" 2>/dev/null
    grep -q "Unable to initialize GTK" "$errlog" || return 1
    echo "the X server refused the viewer's connection; starting it again"
  done
  return 1
}

# Started by its bare name through PATH: the program folder must still be
# found (the skin folder is beside the executable; without it the toolkit
# puts up an error box about the missing skin).
launch '^ORVANA Q90     $' env PATH="$bin:$PATH" orvana "$fixtures/short_3s.mp4" || fail "no player window"
sleep 1
xdotool search --name 'Error$' >/dev/null 2>&1 && fail "the skin was not found: an error box is up"
geometry=$(xdotool getwindowgeometry "$win")
echo "$geometry"
echo "$geometry" | grep -q 'Geometry: 720x603' || fail "player window is not 720x603"
screen=$(xdotool getdisplaygeometry)
sw=${screen% *}; sh=${screen#* }
want_x=$(( (sw - 720) / 2 + 245 )); want_y=$(( (sh - 603) / 2 ))
echo "$geometry" | grep -q "Position: ${want_x},${want_y}" || fail "player window not centred and shifted: want ${want_x},${want_y}"
# The list window (untitled: its skin draws its title) at the player's left
# edge, overlapping it by 8 pixels.
list_x=$(( want_x - 490 + 8 ))
found=
for _ in $(seq 1 50); do
  for w in $(xdotool search --onlyvisible --name '^$' 2>/dev/null); do
    geometry=$(xdotool getwindowgeometry "$w")
    if echo "$geometry" | grep -q 'Geometry: 490x303' && echo "$geometry" | grep -q "Position: ${list_x},${want_y}"; then
      found=$w
    fi
  done
  [ -n "$found" ] && break
  sleep 0.1
done
[ -n "$found" ] || fail "no 490x303 list window at the player's left edge (${list_x},${want_y})"
# The map window under it, its title strip 30 pixels under the list's foot.
map_y=$(( want_y + 303 - 30 ))
found=
for _ in $(seq 1 50); do
  for w in $(xdotool search --onlyvisible --name '^$' 2>/dev/null); do
    geometry=$(xdotool getwindowgeometry "$w")
    if echo "$geometry" | grep -q 'Geometry: 490x330' && echo "$geometry" | grep -q "Position: ${list_x},${map_y}"; then
      found=$w
    fi
  done
  [ -n "$found" ] && break
  sleep 0.1
done
[ -n "$found" ] || fail "no 490x330 map window under the list (${list_x},${map_y})"
kill "$pid"; wait "$pid" 2>/dev/null; pid=

# The web engine and FFmpeg's demuxer come as modules beside the executable,
# loaded once a view or a transport stream needs them: linked in, their
# libraries cost a good part of the start. A transport stream loads both.
command -v readelf >/dev/null || fail "readelf missing"
needed=$(readelf -d "$bin/orvana" | grep NEEDED)
for lib in webkit2gtk wx_gtk3u_webview avformat avcodec; do
  grep -q "$lib" <<<"$needed" && fail "the viewer links $lib at start"
done
launch '^ORVANA Q90     $' "$bin/orvana" "$fixtures/drive.ts" || fail "no player window for a transport stream"
loaded=
for _ in $(seq 1 100); do
  maps=$(cat "/proc/$pid/maps" 2>/dev/null)
  if grep -q 'orvana-web-view\.so' <<<"$maps" && grep -q 'orvana-ts-demuxer\.so' <<<"$maps"; then
    loaded=1
    break
  fi
  sleep 0.1
done
[ -n "$loaded" ] || fail "the web view and demuxer modules were not loaded within 10 s of playing a transport stream"
kill "$pid"; wait "$pid" 2>/dev/null; pid=

# Without its modules (a broken install) the viewer still plays: the map
# shows its ground, the stream has no GPS, and each is said once.
bare=$(mktemp -d)
cp "$bin/orvana" "$bare/"
ln -s "$bin/skin" "$bare/skin"
launch '^ORVANA Q90     $' "$bare/orvana" "$fixtures/drive.ts" || { rm -rf "$bare"; fail "no player window without the modules"; }
sleep 4
kill -0 "$pid" 2>/dev/null || { rm -rf "$bare"; fail "the viewer ended without its modules"; }
kill "$pid"; wait "$pid" 2>/dev/null; pid=
rm -rf "$bare"
[ "$(grep -c '^orvana: no map: ' "$errlog")" = 1 ] || fail "a missing web view module was not said exactly once"
[ "$(grep -c '^orvana: no transport-stream telemetry: ' "$errlog")" = 1 ] ||
  fail "a missing demuxer module was not said exactly once"

# A recording the camera never finished: the question of a repair comes up
# and the window stays.
launch '^Recording cut off$' "$bin/orvana" "$fixtures/cut_short.mp4" || fail "no question for a cut-short recording"
kill -0 "$pid" 2>/dev/null || fail "the viewer ended after a cut recording"
kill "$pid"; wait "$pid" 2>/dev/null; pid=

# A file that is broken with nothing to repair: the message box.
# (The kind comes from the name's first dot: a folder of its own keeps it.)
brokendir=$(mktemp -d)
broken=$brokendir/broken.mp4
printf '\x00\x00\x00\x18ftypisom\x00\x00\x02\x00isommp41\x00\x00\x10\x00free12345678' >"$broken"
launch '^Message$' "$bin/orvana" "$broken" || { rm -rf "$brokendir"; fail "no message box for a broken recording"; }
kill -0 "$pid" 2>/dev/null || { rm -rf "$brokendir"; fail "the viewer ended after refusing a recording"; }
kill "$pid"; wait "$pid" 2>/dev/null; pid=
rm -rf "$brokendir"

# No argument, or two: the window opens with nothing playing.
for args in "" "$fixtures/short_3s.mp4 $fixtures/drive.ts"; do
  # shellcheck disable=SC2086
  launch '^ORVANA Q90     $' "$bin/orvana" $args || fail "no player window for arguments '$args'"
  kill "$pid"; wait "$pid" 2>/dev/null; pid=
done
echo "viewer start-up: all checks passed"
