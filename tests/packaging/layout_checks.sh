# Checks shared by the install and package tests; sourced.

fail() { echo "FAIL: $*"; exit 1; }

# check_layout ROOT: what an install under ROOT/usr holds.
check_layout() {
  local root=$1 app=org.orvana.Orvana
  [ -x "$root/usr/lib/orvana/orvana" ] || fail "no executable usr/lib/orvana/orvana"
  [ -f "$root/usr/lib/orvana/skin/skin_main.xml" ] || fail "no skin beside the executable"
  [ -f "$root/usr/lib/orvana/skin/main/btn_play.png" ] || fail "no rendered skin pictures beside the executable"
  [ -f "$root/usr/lib/orvana/leaflet/leaflet.js" ] || fail "no map library (leaflet) beside the executable"
  local module
  for module in orvana-web-view.so orvana-ts-demuxer.so orvana-export.so; do
    [ -f "$root/usr/lib/orvana/$module" ] || fail "no module $module beside the executable"
  done
  [ -L "$root/usr/bin/orvana" ] || fail "usr/bin/orvana is not a link"
  [ "$(readlink "$root/usr/bin/orvana")" = "../lib/orvana/orvana" ] \
    || fail "usr/bin/orvana leads to $(readlink "$root/usr/bin/orvana"), not ../lib/orvana/orvana"
  [ -x "$root/usr/bin/orvana-gps" ] && [ ! -L "$root/usr/bin/orvana-gps" ] || fail "no usr/bin/orvana-gps"
  [ -x "$root/usr/bin/orvana-export" ] && [ ! -L "$root/usr/bin/orvana-export" ] || fail "no usr/bin/orvana-export"
  local entry=$root/usr/share/applications/$app.desktop
  [ -f "$entry" ] || fail "no desktop entry"
  grep -qx 'Exec=orvana %f' "$entry" || fail "the desktop entry does not start orvana on one file"
  grep -qx 'Icon=org.orvana.Orvana' "$entry" || fail "the desktop entry names another icon"
  local types
  types=$(sed -n 's/^MimeType=//p' "$entry")
  for t in video/mp4 video/mp2t; do
    case ";$types" in *";$t;"*) ;; *) fail "the desktop entry does not open $t ($types)" ;; esac
  done
  [ -f "$root/usr/share/metainfo/$app.metainfo.xml" ] || fail "no AppStream metadata"
  grep -q '<launchable type="desktop-id">org.orvana.Orvana.desktop</launchable>' \
    "$root/usr/share/metainfo/$app.metainfo.xml" || fail "the metadata does not launch the desktop entry"
  grep -q '<image>.*/player.png</image>' "$root/usr/share/metainfo/$app.metainfo.xml" \
    || fail "the metadata has no screenshot"
  [ -f "$root/usr/share/icons/hicolor/scalable/apps/$app.svg" ] || fail "no scalable icon"
  local size
  for size in 16 24 32 48 64 128 256; do
    local png=$root/usr/share/icons/hicolor/${size}x${size}/apps/$app.png
    [ -f "$png" ] || fail "no ${size}x${size} icon"
    # Width and height from the PNG header, big-endian.
    local header
    header=$(od -An -tx1 -j16 -N8 "$png" | tr -d ' \n')
    [ "$header" = "$(printf '%08x%08x' "$size" "$size")" ] || fail "the ${size}x${size} icon's header says $header"
  done
  local page
  for page in orvana orvana-gps orvana-export; do
    local man=$root/usr/share/man/man1/$page.1.gz
    [ -f "$man" ] || fail "no manual page $page(1)"
    zcat "$man" | grep -q "^\.SH NAME" || fail "$page(1) has no NAME section"
    if command -v groff >/dev/null; then
      local warnings
      warnings=$(zcat "$man" | groff -man -ww -z 2>&1)
      [ -z "$warnings" ] || fail "$page(1): $warnings"
    fi
  done
  [ -f "$root/usr/share/doc/orvana/copyright" ] || fail "no copyright file"
  [ -f "$root/usr/share/doc/orvana/changelog.gz" ] || fail "no changelog"
  # Nothing of the build's tests or libraries.
  local stray
  stray=$(find "$root" \( -name '*_test*' -o -name '*.a' -o -name 'fake_maps*' -o -name '*.h' \) | head -3)
  [ -z "$stray" ] || fail "installed files that are no part of the program: $stray"
}

# check_command_lines VIEWER GPS FIXTURES: the installed programs' options.
check_command_lines() {
  local viewer=$1 gps=$2 fixtures=$3 out status
  out=$("$viewer" --version) || fail "orvana --version exits $?"
  [[ $out =~ ^orvana\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "orvana --version prints '$out'"
  # No display: an option that started the toolkit would fail here.
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$viewer" --help) || fail "orvana --help exits $?"
  [[ $out == "Usage: orvana [RECORDING]"* ]] || fail "orvana --help prints '$out'"
  out=$("$gps" --version) || fail "orvana-gps --version exits $?"
  [[ $out =~ ^orvana-gps\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "orvana-gps --version prints '$out'"
  out=$("$gps" "$fixtures/drive_moov_last.mp4") || fail "orvana-gps cannot read a recording"
  [ "$(echo "$out" | head -n 1)" = "# kind=mp4 accepted=yes records=10 duration_ms=-1" ] \
    || fail "orvana-gps: $(echo "$out" | head -n 1)"
  [ "$(echo "$out" | tail -n +2)" = "$(cat "$fixtures/drive_moov_last.csv")" ] \
    || fail "orvana-gps: the records differ from what the fixture tool wrote"
  # orvana-export beside it: a package of a recording, checked by sha256sum.
  local export=${gps%/*}/orvana-export work
  out=$("$export" --version) || fail "orvana-export --version exits $?"
  [[ $out =~ ^orvana-export\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "orvana-export --version prints '$out'"
  work=$(mktemp -d /tmp/orvana-export-check.XXXXXX)
  out=$("$export" evidence "$fixtures/drive_moov_last.mp4" -o "$work" 2>&1) \
    || { rm -rf "$work"; fail "orvana-export evidence: $out"; }
  (cd "$work"/Evidence_* && sha256sum --quiet --strict -c SHA256SUMS) >/dev/null 2>&1 \
    || { rm -rf "$work"; fail "orvana-export evidence: the package's SHA256SUMS do not check"; }
  rm -rf "$work"
}
