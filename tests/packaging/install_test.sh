#!/usr/bin/env bash
# install_test.sh BUILD FIXTURES CHECK: `cmake --install` into a staging
# folder, the layout a desktop looks for, the validators on the desktop
# entry and the metadata, the installed command lines, and the installed
# viewer started through its bin link (CHECK, the installed_viewer_test).
set -uo pipefail
build=$1 fixtures=$2 check=$3
here=$(dirname "$0")
. "$here/layout_checks.sh"

stage=$(mktemp -d /tmp/orvana-stage.XXXXXX)
trap 'rm -rf "$stage"' EXIT

DESTDIR=$stage cmake --install "$build" --prefix /usr >/dev/null || fail "cmake --install failed"
check_layout "$stage"

app=org.orvana.Orvana
out=$(desktop-file-validate "$stage/usr/share/applications/$app.desktop" 2>&1) \
  || fail "desktop-file-validate: $out"
[ -z "$out" ] || fail "desktop-file-validate warns: $out"
out=$(appstreamcli validate --no-net --explain "$stage/usr/share/metainfo/$app.metainfo.xml" 2>&1) \
  || fail "appstreamcli validate: $out"
echo "$out"

check_command_lines "$stage/usr/bin/orvana" "$stage/usr/bin/orvana-gps" "$fixtures"

ORVANA_INSTALLED_VIEWER=$stage/usr/bin/orvana ORVANA_INSTALLED_PROGRAM=$stage/usr/lib/orvana/orvana \
  "$check" || fail "the installed viewer"
echo "install: all checks passed"
