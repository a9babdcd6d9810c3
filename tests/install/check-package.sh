#!/usr/bin/env bash
# Builds the Debian package with scripts/package.sh, unpacks it into a scratch root with
# `dpkg -x`, and checks that its files sit where a desktop looks for them, that its metadata
# holds together (appstreamcli validate-tree) and that it depends on what the program loads.
#
#   check-package.sh <build-dir>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
id=example.quillmark.Quillmark
tmp=$(mktemp -d /tmp/quillmark-package.XXXXXX)
trap 'rm -rf "$tmp"' EXIT

"$here/../../scripts/package.sh" "$build" >"$tmp/package.log" 2>&1 || { cat "$tmp/package.log"; exit 1; }
debs=("$build"/package/quillmark_3.53*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "FAIL  package.sh left no single quillmark_3.53*.deb: ${debs[*]}"; exit 1; }
deb=${debs[0]}
echo "package: $deb"

failures=0
pass() { echo "ok    $1"; }
fail() { echo "FAIL  $1"; failures=$((failures + 1)); }

root=$tmp/root
dpkg -x "$deb" "$root"
echo "files:"
(cd "$root" && find . -type f | sort | sed 's|^\.|  |')

expected=(usr/bin/quillmark usr/share/applications/$id.desktop usr/share/metainfo/$id.metainfo.xml
  usr/share/icons/hicolor/scalable/apps/quillmark.svg)
for size in 16 32 48 64 128 256; do
  expected+=("usr/share/icons/hicolor/${size}x${size}/apps/quillmark.png")
done
for f in "${expected[@]}"; do
  [ -s "$root/$f" ] && pass "/$f" || fail "/$f is missing"
done
extra=$(cd "$root" && find . -type f | sed 's|^\./||' | sort | comm -23 - <(printf '%s\n' "${expected[@]}" | sort))
[ -z "$extra" ] && pass "nothing else" || fail "unexpected files: $extra"
if readelf -S "$root/usr/bin/quillmark" | grep -q '\.debug_info'; then
  fail "the program is not stripped"
else
  pass "the program is stripped"
fi
source=$(cd "$here/../.." && pwd)
if strings "$root/usr/bin/quillmark" | grep -qF -e "$source/" -e "$build/"; then
  fail "the program names a path of the source or build tree: $(strings "$root/usr/bin/quillmark" | grep -F -e "$source/" -e "$build/" | head -3)"
else
  pass "the program names no path of the source or build tree"
fi
if out=$(appstreamcli validate-tree --no-net "$root" 2>&1) && grep -q "$id.metainfo.xml" <<<"$out"; then
  pass "appstreamcli validate-tree accepts the unpacked package"
else
  fail "appstreamcli validate-tree: $out"
fi

[ "$(dpkg-deb -f "$deb" Package)" = quillmark ] && pass "package quillmark" || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = 3.53 ] && pass "version 3.53" || fail "version $(dpkg-deb -f "$deb" Version)"
depends=$(dpkg-deb -f "$deb" Depends)
echo "depends: $depends"
# From dpkg-shlibdeps (the libraries the program links), and what it loads at run time.
for p in libqt6core6 libqt6widgets6 libqt6sql6 libqt6printsupport6 libsqlite3-0 libc6 fonts-liberation2 libqt6sql6-sqlite qt6-qpa-plugins; do
  grep -qE "(^|, )$p( |,|$)" <<<"$depends" && pass "depends on $p" || fail "depends on $p"
done

if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed."
  exit 1
fi
