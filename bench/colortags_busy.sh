#!/usr/bin/env bash
# The colouring benchmark on a quiet machine, then with a CPU load beside it:
# BUSY processes (2 unless given; one per core of a 2-core machine) that
# spin for as long as the second run lasts. Arguments go to bench_colortags
# (a --benchmark_filter, say). RUNS=quiet or RUNS=busy runs only that one.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=build/bench/bench_colortags
busy=${BUSY:-2}
runs=${RUNS:-quiet busy}
pids=()
stop() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  pids=()
}
trap stop EXIT
for run in $runs; do
  if [ "$run" = busy ]; then
    for ((i = 0; i < busy; i++)); do
      ( while :; do :; done ) &
      pids+=($!)
    done
    echo "== busy: $busy spinning processes beside the benchmark"
  else
    echo "== quiet"
  fi
  uptime
  QT_QPA_PLATFORM=offscreen "$bin" "$@"
  stop
done
