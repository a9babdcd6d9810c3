#!/usr/bin/env bash
# Builds the Debian package of Quillmark: build/package/quillmark_<version>_<arch>.deb.
#   scripts/package.sh [build-dir]
# Install it with `sudo apt-get install ./build/package/quillmark_3.53_amd64.deb`.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
scripts/deps.sh --tools
# An existing build folder is reused as it is configured (the package's program is stripped).
[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target quillmark -j"$(nproc)"
rm -f "$build"/package/quillmark_*.deb
(cd "$build" && cpack -G DEB)
ls "$build"/package/quillmark_*.deb
