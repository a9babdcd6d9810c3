#!/usr/bin/env bash
# Builds the program alone (not the tests) and starts it on the database of the alias QUILLMARK
# (created on first run).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh quillmark
exec build/src/app/quillmark "$@"
