#!/usr/bin/env bash
# Installs the built program into a temporary prefix and checks it as a desktop would find it:
# the program, the desktop entry, the AppStream metainfo and the icons in their places, the
# entry and the metainfo valid, and the installed program, started from an unrelated directory
# on a fresh database, showing its main window and ending.
#
#   check-install.sh <build-dir> <start-probe-library>
set -euo pipefail
build=$(cd "$1" && pwd)
probe=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
[ -f "$probe" ] || { echo "no start probe at $probe"; exit 1; }
id=example.quillmark.Quillmark
tmp=$(mktemp -d /tmp/quillmark-install.XXXXXX)
trap 'rm -rf "$tmp"' EXIT
prefix=$tmp/prefix

failures=0
pass() { echo "ok    $1"; }
fail() { echo "FAIL  $1"; failures=$((failures + 1)); }
# png_size <file>: the width and height in the PNG's header.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{ printf "%dx%d", $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8 }'; }

cmake --install "$build" --prefix "$prefix" >"$tmp/install.log" 2>&1 || { cat "$tmp/install.log"; exit 1; }

expected=(bin/quillmark share/applications/$id.desktop share/metainfo/$id.metainfo.xml
  share/icons/hicolor/scalable/apps/quillmark.svg)
for size in 16 32 48 64 128 256; do
  expected+=("share/icons/hicolor/${size}x${size}/apps/quillmark.png")
done
for f in "${expected[@]}"; do
  [ -s "$prefix/$f" ] && pass "installs $f" || fail "installs $f"
done
[ -x "$prefix/bin/quillmark" ] && pass "bin/quillmark is executable" || fail "bin/quillmark is executable"
for size in 16 32 48 64 128 256; do
  png=$prefix/share/icons/hicolor/${size}x${size}/apps/quillmark.png
  [ -f "$png" ] || continue
  got=$(png_size "$png")
  [ "$got" = "${size}x${size}" ] && pass "icon ${size}x${size} is ${size}x${size} pixels" || fail "icon ${size}x${size} is $got pixels"
done

entry=$prefix/share/applications/$id.desktop
if out=$(desktop-file-validate "$entry" 2>&1) && [ -z "$out" ]; then
  pass "desktop-file-validate accepts the desktop entry"
else
  fail "desktop-file-validate: $out"
fi
grep -qx 'Categories=Office;ProjectManagement;' "$entry" && pass "the entry is in the Office menu" || fail "the entry is in the Office menu"
grep -qx 'Icon=quillmark' "$entry" && grep -qx 'Exec=quillmark' "$entry" \
  && pass "the entry starts bin/quillmark with the installed icon" || fail "the entry's Exec and Icon"
grep -q '^Keywords=.*timesheet;.*hours;' "$entry" && pass "the entry's keywords" || fail "the entry's keywords"
# Offline: the homepage and the screenshot's address are not fetched.
if out=$(appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" 2>&1); then
  pass "appstreamcli validate accepts the metainfo"
else
  fail "appstreamcli validate: $out"
fi

version=$("$prefix/bin/quillmark" --version 2>&1 || true)
[ "$version" = "Quillmark 3.53" ] && pass "quillmark --version" || fail "quillmark --version said \"$version\""
grep -q '<release version="3.53"' "$prefix/share/metainfo/$id.metainfo.xml" \
  && pass "the metainfo names release 3.53" || fail "the metainfo names release 3.53"
if readelf -d "$prefix/bin/quillmark" | grep -qE 'RPATH|RUNPATH'; then
  fail "the installed program looks for libraries in $(readelf -d "$prefix/bin/quillmark" | grep -E 'RPATH|RUNPATH')"
else
  pass "the installed program has no library path into the build"
fi

# A user of their own (home, settings, data, cache), an unrelated working directory, no display.
home=$tmp/home
mkdir -p "$home" "$tmp/elsewhere" "$tmp/runtime"
chmod 700 "$tmp/runtime"
set +e
(cd "$tmp/elsewhere" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_PLUGIN_PATH -u QM_EXPORT_DIR \
  HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache" \
  XDG_RUNTIME_DIR="$tmp/runtime" QM_PROBE_SYSTEM_SETTINGS="$tmp/system-settings" \
  QT_QPA_PLATFORM=offscreen LD_PRELOAD="$probe" \
  timeout 90 "$prefix/bin/quillmark" >"$tmp/run.out" 2>"$tmp/run.err")
rc=$?
set -e
if [ "$rc" -eq 0 ] && grep -qi '^main window "Quillmark 3.53.*" shows "timesheets"' "$tmp/run.out"; then
  pass "the installed program shows its main window on the timesheets and ends: $(head -1 "$tmp/run.out")"
else
  fail "the installed program (exit $rc): $(cat "$tmp/run.out" "$tmp/run.err")"
fi
grep -q '^help pages: [1-9]' "$tmp/run.out" && pass "the installed program carries its help pages" \
  || fail "the installed program carries its help pages"
[ -s "$home/.local/share/Quillmark/Data/tables.sqlite" ] && pass "a fresh database in the user's data directory" \
  || fail "a fresh database in the user's data directory"
grep -q "^PATH=$home/.local/share/Quillmark/Data" "$home/.config/qdb/engine.cfg" 2>/dev/null \
  && pass "the engine configuration points the alias at it" || fail "the engine configuration points the alias at it"

if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed."
  exit 1
fi
