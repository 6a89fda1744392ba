#!/usr/bin/env bash
# Start of Quillon against a bare Qt peer (bench/startup_peer.cpp: one
# QMainWindow with a QPlainTextEdit, one QWebEngineView), taking turns in the
# same run. For each, from its own start-up marks (QUILLON_STARTUP_TRACE, in
# ms since the process started): the main window's first paint and the first
# page loaded in the preview; the time until X shows both windows (each
# preview window shows itself once its page has loaded); and the memory of
# the program and all its child processes (the browser engine) once loaded:
# PSS (shared pages split between the processes that map them) and RSS
# summed. Needs a display (xvfb-run).
#   bash bench/startup.sh [runs] [page]
# Without a page both show the program folder's title page in the preview;
# with one, both also open it (Quillon previews its copy of the page).
set -euo pipefail
cd "$(dirname "$0")/.."
RUNS=${1:-5}
PAGE=${2:-}
BIN=${QUILLON_BIN:-build/program/Quillon}
PEER=${QUILLON_PEER:-build/bench/startup_peer}
TITLE=$(dirname "$BIN")/Title.htm
[ -x "$BIN" ] || { echo "no $BIN: build first (bash scripts/build.sh)" >&2; exit 1; }
[ -x "$PEER" ] || { echo "no $PEER: cmake --build build --target benchmarks" >&2; exit 1; }
export QTWEBENGINE_DISABLE_SANDBOX=1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
args=()
peerArgs=("$(realpath "$TITLE")")
if [ -n "$PAGE" ]; then
  cp "$PAGE" "$work/page.htm"
  args=("$work/page.htm")
  peerArgs+=("$work/page.htm")
fi

shown() { xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1; }
tree() { echo "$1"; for c in $(pgrep -P "$1" || true); do tree "$c"; done; }
# Sum of a field (kB) of /proc/PID/smaps_rollup over the process tree.
memory() {
  local sum=0 v
  for p in $(tree "$1"); do
    v=$(awk -v f="$2:" '$1 == f {print $2}' "/proc/$p/smaps_rollup" 2>/dev/null || true)
    sum=$((sum + ${v:-0}))
  done
  echo "$sum"
}

# The first start-up mark of that name in a trace, in ms ("" if none).
mark() { awk -v m="$2" '$1 == "startup" && index($0, m) {print $2; exit}' "$1"; }

# run MAIN_TITLE PREVIEW_TITLE COMMAND...: prints "seconds pss_kib rss_kib
# first_paint_ms page_loaded_ms", the last two from the program's own
# start-up marks.
run() {
  local main=$1 preview=$2
  shift 2
  # Each run starts with no stored settings, placements or recovery copies
  # (one would be offered in a dialog before the main window shows).
  local home="$work/home-$RANDOM$RANDOM"
  export XDG_CONFIG_HOME="$home/config" XDG_STATE_HOME="$home/state"
  local start end pid trace
  start=$(date +%s.%N)
  QUILLON_STARTUP_TRACE=1 "$@" >/dev/null 2>"$work/trace" & pid=$!
  local ok=0
  # The marks are read without starting a process, so that the waiting
  # takes little of the machine from the program; X is asked only then.
  for _ in $(seq 3000); do
    trace=$(<"$work/trace")
    if [[ $trace == *"preview page loaded"* ]] && shown "$main" && shown "$preview"; then ok=1; break; fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.01
  done
  end=$(date +%s.%N)
  if [ "$ok" = 0 ]; then
    echo "failed: $* did not show both windows (exited or timed out); its last words:" >&2
    grep -v '^startup' "$work/trace" | tail -n 3 >&2 || true
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    return 1
  fi
  sleep 2   # let the engine settle before measuring memory
  local painted loaded
  painted=$(mark "$work/trace" "main window painted")
  loaded=$(mark "$work/trace" "preview page loaded")
  echo "$(echo "$end - $start" | bc) $(memory "$pid" Pss) $(memory "$pid" Rss) ${painted:-0} ${loaded:-0}"
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  sleep 1
}

: > "$work/ours"
: > "$work/peer"
for i in $(seq "$RUNS"); do
  # A run in which either side failed is left out of the medians.
  o=$(run "Quillon Pad" "IE PreView" "$BIN" "${args[@]}") || continue
  p=$(run "Startup Peer Pad" "Startup Peer PreView" "$PEER" "${peerArgs[@]}") || continue
  echo "$o" >> "$work/ours"
  echo "$p" >> "$work/peer"
  read -r ot op orss opaint oload <<< "$o"
  read -r pt pp prss ppaint pload <<< "$p"
  echo "run $i: ours ${ot} s (painted ${opaint}, loaded ${oload} ms), PSS ${op} KiB, RSS ${orss} KiB;" \
       "peer ${pt} s (painted ${ppaint}, loaded ${pload} ms), PSS ${pp} KiB, RSS ${prss} KiB"
done

[ -s "$work/ours" ] || { echo "no run succeeded" >&2; exit 1; }
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
mo=$(cut -d' ' -f1 "$work/ours" | median); mp=$(cut -d' ' -f1 "$work/peer" | median)
po=$(cut -d' ' -f2 "$work/ours" | median); pp=$(cut -d' ' -f2 "$work/peer" | median)
ro=$(cut -d' ' -f3 "$work/ours" | median); rp=$(cut -d' ' -f3 "$work/peer" | median)
echo
echo "medians of $(wc -l < "$work/ours") runs   ours        peer        ours/peer"
printf 'start-up (s)         %-11.3f %-11.3f %.2f\n' "$mo" "$mp" "$(echo "$mo / $mp" | bc -l)"
fo=$(cut -d' ' -f4 "$work/ours" | median); fp=$(cut -d' ' -f4 "$work/peer" | median)
lo=$(cut -d' ' -f5 "$work/ours" | median); lp=$(cut -d' ' -f5 "$work/peer" | median)
printf 'first paint (ms)     %-11.1f %-11.1f %.2f\n' "$fo" "$fp" "$(echo "$fo / $fp" | bc -l)"
printf 'page loaded (ms)     %-11.1f %-11.1f %.2f\n' "$lo" "$lp" "$(echo "$lo / $lp" | bc -l)"
printf 'PSS, all (MiB)       %-11.1f %-11.1f %.2f\n' "$(echo "$po / 1024" | bc -l)" "$(echo "$pp / 1024" | bc -l)" "$(echo "$po / $pp" | bc -l)"
printf 'RSS, all (MiB)       %-11.1f %-11.1f %.2f\n' "$(echo "$ro / 1024" | bc -l)" "$(echo "$rp / 1024" | bc -l)" "$(echo "$ro / $rp" | bc -l)"
# PSS shares pages with every other process that maps them, so it moves
# when other programs of the machine start or end during the run; each
# start's ratio to the peer's start right after it moves much less.
echo
echo "medians of each start's ours / peer"
paste -d' ' "$work/ours" "$work/peer" | awk '{for (i = 1; i <= 5; i++) if ($(i + 5) > 0) print i, $i / $(i + 5)}' > "$work/ratios"
for f in 1:start-up 4:first\ paint 5:page\ loaded 2:PSS 3:RSS; do
  printf '%-20s %.2f\n' "${f#*:}" "$(awk -v c="${f%%:*}" '$1 == c {print $2}' "$work/ratios" | median)"
done
