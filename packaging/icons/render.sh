#!/usr/bin/env bash
# Renders the application icon's PNGs for the hicolor theme from its drawings: quillmark-16.svg
# (drawn on the 16-pixel grid, crisper than a scaled-down copy) for 16 pixels, quillmark.svg for
# the rest. The PNGs are committed, so a build needs no SVG renderer; run this after changing a
# drawing, look at the results, and commit them. Needs rsvg-convert (Debian: librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")"
for size in 16 32 48 64 128 256; do
  drawing=quillmark.svg
  [ "$size" -eq 16 ] && drawing=quillmark-16.svg
  mkdir -p "hicolor/${size}x${size}/apps"
  rsvg-convert --width "$size" --height "$size" "$drawing" -o "hicolor/${size}x${size}/apps/quillmark.png"
done
