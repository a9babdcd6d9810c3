#!/usr/bin/env bash
# Configures and builds Quillmark into build/: every target, or only those named.
#   scripts/build.sh [target...]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build build "${targets[@]}" -j"$(nproc)"
