#!/usr/bin/env bash
# Start-up marks of several builds against the peer, taking turns under one
# X server: each program started RUNS times with no stored settings, timed by
# its own marks (QUILLON_STARTUP_TRACE) only, without polling X, so that two
# builds of Quillon a few milliseconds apart can be told apart. Prints the
# medians of the main window's first paint and of the title page loaded in
# the preview, in ms since the process started. Needs a display (xvfb-run).
#   bash bench/startup_marks.sh RUNS QUILLON_BINARY...
# A build to compare goes beside build/program/Quillon (the program folder
# holds the title page): cp build/program/Quillon build/program/QuillonOld.
set -euo pipefail
cd "$(dirname "$0")/.."
RUNS=${1:?runs}
shift
PEER=${QUILLON_PEER:-build/bench/startup_peer}
TITLE=$(realpath build/program/Title.htm)
export QTWEBENGINE_DISABLE_SANDBOX=1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
once() {   # name command... : appends "painted loaded" to $work/name
  local name=$1
  shift
  rm -rf "$work/home"
  XDG_CONFIG_HOME="$work/home/config" XDG_STATE_HOME="$work/home/state" QUILLON_STARTUP_TRACE=1 \
    timeout 3 "$@" 2>&1 >/dev/null \
    | awk '/main window painted/ && !p {p=$2} /preview page loaded/ && !l {l=$2} END {if (p && l) print p, l}' \
    >> "$work/$name" || true
}
for _ in $(seq "$RUNS"); do
  for bin in "$@"; do once "$(basename "$bin")" "$bin"; done
  once peer "$PEER" "$TITLE"
done
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
printf '%-16s %6s %12s %12s\n' program starts "painted ms" "loaded ms"
for f in "$work"/*; do
  [ -f "$f" ] || continue
  printf '%-16s %6s %12s %12s\n' "$(basename "$f")" "$(wc -l < "$f")" \
    "$(cut -d' ' -f1 "$f" | median)" "$(cut -d' ' -f2 "$f" | median)"
done
