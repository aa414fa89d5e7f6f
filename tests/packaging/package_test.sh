#!/usr/bin/env bash
# package_test.sh BUILD FIXTURES CHECK: the Debian package built by CPack,
# listed, its Depends field, unpacked into a temporary root and the viewer
# in it started through its bin link (CHECK), then lintian. Run as root with
# ORVANA_SYSTEM_PACKAGE_TEST=1 (CI) it also installs the package on the
# system, runs it and removes it.
set -uo pipefail
build=$1 fixtures=$2 check=$3
here=$(dirname "$0")
. "$here/layout_checks.sh"

work=$(mktemp -d /tmp/orvana-package.XXXXXX)
trap 'rm -rf "$work"' EXIT

(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) \
  || { cat "$work/cpack.log"; fail "cpack failed"; }
deb=$(ls "$work"/out/orvana_*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || fail "cpack made no .deb"
echo "package: $deb"

listing=$(dpkg-deb -c "$deb") || fail "dpkg-deb -c cannot list the package"
for want in ' ./usr/bin/orvana -> ../lib/orvana/orvana$' ' ./usr/lib/orvana/orvana$' \
            ' ./usr/lib/orvana/skin/skin_main.xml$' ' ./usr/bin/orvana-gps$' ' ./usr/bin/orvana-export$' \
            ' ./usr/share/applications/org.orvana.Orvana.desktop$' \
            ' ./usr/share/metainfo/org.orvana.Orvana.metainfo.xml$' \
            ' ./usr/share/man/man1/orvana.1.gz$' ' ./usr/share/man/man1/orvana-gps.1.gz$' \
            ' ./usr/share/man/man1/orvana-export.1.gz$'; do
  echo "$listing" | grep -q -- "$want" || fail "the package does not hold${want%$}"
done
echo "$listing" | grep -q ' root/root ' || fail "files are not owned by root"
echo "$listing" | awk '$2 != "root/root" { bad = 1 } END { exit bad }' || fail "files owned by another user"

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for lib in 'libvlc[0-9]' 'libwxgtk3\.2-[0-9]' 'libwxgtk-webview3\.2-[0-9]' 'libavformat[0-9]'; do
  echo "$depends" | grep -Eq "(^|, )$lib" || fail "Depends names no $lib package"
done
[ "$(dpkg-deb -f "$deb" Package)" = orvana ] || fail "the package is not called orvana"
[ "$(dpkg-deb -f "$deb" Version)" = "$("$build/bin/orvana" --version | cut -d' ' -f2)" ] \
  || fail "the package's version is not the program's"

root=$work/root
dpkg-deb -x "$deb" "$root" || fail "dpkg-deb -x failed"
check_layout "$root"
check_command_lines "$root/usr/bin/orvana" "$root/usr/bin/orvana-gps" "$fixtures"
ORVANA_INSTALLED_VIEWER=$root/usr/bin/orvana ORVANA_INSTALLED_PROGRAM=$root/usr/lib/orvana/orvana \
  "$check" || fail "the viewer of the unpacked package"

if command -v lintian >/dev/null; then
  # Lintian refuses nothing as root but says so; that line is no finding.
  findings=$(lintian "$deb" 2>&1 | grep -v 'running with root privileges')
  echo "lintian: ${findings:-no findings}"
  echo "$findings" | grep -q '^E: ' && fail "lintian reports errors"
else
  echo "lintian not installed: skipped"
fi

if [ "${ORVANA_SYSTEM_PACKAGE_TEST:-}" = 1 ] && [ "$(id -u)" -eq 0 ]; then
  dpkg -l orvana 2>/dev/null | grep -q '^ii' && fail "orvana is installed on this system already"
  dpkg -i "$deb" || fail "dpkg -i failed"
  out=$(orvana --version) || fail "the installed orvana does not run"
  echo "installed: $out"
  ORVANA_INSTALLED_VIEWER=/usr/bin/orvana ORVANA_INSTALLED_PROGRAM=/usr/lib/orvana/orvana "$check" \
    || { dpkg -P orvana; fail "the viewer installed on the system"; }
  dpkg -P orvana || fail "dpkg -P failed"
  for gone in /usr/bin/orvana /usr/bin/orvana-gps /usr/bin/orvana-export /usr/lib/orvana /usr/share/applications/org.orvana.Orvana.desktop; do
    [ ! -e "$gone" ] && [ ! -L "$gone" ] || fail "$gone is left after removal"
  done
fi
echo "package: all checks passed"
