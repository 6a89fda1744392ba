#!/usr/bin/env bash
# Cold start of Quillon to the main window shown, and peak memory of all its
# processes together, with a page open. Needs a display (run under xvfb-run).
#   bash bench/startup.sh [page] [runs]
set -euo pipefail
cd "$(dirname "$0")/.."
PAGE=${1:-samples/index.htm}
RUNS=${2:-5}
BIN=${QUILLON_BIN:-build/program/Quillon}
[ -x "$BIN" ] || { echo "no $BIN: build first (bash scripts/build.sh)" >&2; exit 1; }
export QTWEBENGINE_DISABLE_SANDBOX=1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$PAGE" "$work/page.htm"
export XDG_CONFIG_HOME="$work/config"
times=()
for i in $(seq "$RUNS"); do
  start=$(date +%s.%N)
  "$BIN" "$work/page.htm" & pid=$!
  # The main window is shown when xdotool can see it.
  for _ in $(seq 1500); do xdotool search --onlyvisible --name "^Quillon Pad$" >/dev/null 2>&1 && break; sleep 0.02; done
  end=$(date +%s.%N)
  times+=("$(echo "$end - $start" | bc)")
  sleep 3   # let the preview finish loading before measuring memory
  # Resident memory of Quillon and all its descendants (the browser engine).
  tree() { echo "$1"; for c in $(pgrep -P "$1" || true); do tree "$c"; done; }
  rss=0
  for p in $(tree "$pid"); do
    rss=$((rss + $(ps -o rss= -p "$p" 2>/dev/null || echo 0)))
  done
  echo "run $i: shown after ${times[-1]} s, memory of all processes ${rss} KiB"
  kill "$pid"; wait "$pid" 2>/dev/null || true
done
printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {print "median start-up: " a[int((NR+1)/2)] " s"}'
