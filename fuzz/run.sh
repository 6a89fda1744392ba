#!/usr/bin/env bash
# Runs one fuzz target for a number of seconds:
#   bash fuzz/run.sh build-asan/fuzz/fuzz_tagscan 600
# Starts from the committed seeds (fuzz/corpus/<name>/); new inputs and any
# failing input go to <build folder>/<name>.work/, never into the sources.
set -euo pipefail
fuzzer=$1
seconds=${2:-25}
name=$(basename "$fuzzer")
seeds="$(cd "$(dirname "$0")" && pwd)/corpus/$name"
work="$(dirname "$fuzzer")/$name.work"
mkdir -p "$work/corpus"
# Files the target writes go to a memory file system where there is one.
scratch=$(mktemp -d /dev/shm/quillon-fuzz.XXXXXX 2>/dev/null || mktemp -d)
trap 'rm -rf "$scratch"' EXIT
echo "$name: ${seconds}s from $seeds, failures go to $work/"
QUILLON_FUZZ_SCRATCH=$scratch "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="$work/" "$work/corpus" "$seeds"
