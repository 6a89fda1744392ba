#!/usr/bin/env bash
# Installs what is missing, builds, and starts Quillon on a copy of the sample page.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/build.sh
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "Quillon: no display found (set DISPLAY, or run: xvfb-run -a bash scripts/run.sh)." >&2
  exit 1
fi
mkdir -p build/sample
cp -n samples/index.htm build/sample/ 2>/dev/null || true
exec build/program/Quillon "$PWD/build/sample/index.htm"
