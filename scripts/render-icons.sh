#!/usr/bin/env bash
# Renders the committed PNG icons from their SVG sources (needs rsvg-convert,
# Debian package librsvg2-bin). Run after changing an SVG.
set -euo pipefail
cd "$(dirname "$0")/../desktop/icons/hicolor"
for svg in scalable/apps/*.svg; do
  name=$(basename "$svg" .svg)
  for size in 16 32 48 64 128 256; do
    mkdir -p "${size}x${size}/apps"
    rsvg-convert -w "$size" -h "$size" "$svg" -o "${size}x${size}/apps/$name.png"
  done
done
