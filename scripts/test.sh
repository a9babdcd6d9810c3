#!/usr/bin/env bash
# Builds Quillmark and runs every test headless, the install and package checks among them.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh --tools
scripts/build.sh
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure -j"$(nproc)"
