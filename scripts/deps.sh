#!/usr/bin/env bash
# Installs the Debian packages the viewer and its tests need; idempotent.
# As root it installs what is missing; otherwise it prints the command.
set -euo pipefail

packages=(
  g++ cmake make pkg-config ccache git python3
  clang libclang-rt-14-dev
  libwxgtk3.2-dev libwxgtk-webview3.2-dev libgtk-3-dev libwebkit2gtk-4.0-dev
  libvlc-dev vlc-plugin-base vlc-plugin-video-output
  libavformat-dev libavcodec-dev libavutil-dev libbitstream-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libx11-dev libxext-dev libfuse3-dev fuse3
  xvfb xauth xdotool xclip ffmpeg fonts-dejavu-core openbox vlc-bin librsvg2-bin locales
  libjs-leaflet gpsbabel zlib1g-dev unzip
  libcurl4-openssl-dev libsqlite3-dev sqlite3 gdal-bin
  dpkg-dev file desktop-file-utils appstream lintian groff-base
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
# A locale with a decimal comma, for the test that the map page gets the
# same numbers under it.
want_locale() {
  [ "$(id -u)" -eq 0 ] && [ -f /etc/locale.gen ] && ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'
}
make_locale() {
  if want_locale; then
    sed -i 's/^# *de_DE.UTF-8 UTF-8/de_DE.UTF-8 UTF-8/' /etc/locale.gen
    locale-gen >/dev/null
  fi
}

if [ ${#missing[@]} -eq 0 ]; then
  make_locale
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages. Run:"
  echo "  sudo apt-get update && sudo apt-get install -y --no-install-recommends ${missing[*]}"
  exit 1
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q --no-install-recommends "${missing[@]}"
make_locale
