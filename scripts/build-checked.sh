#!/usr/bin/env bash
# Configures and builds the checked build into build-asan/: everything with
# AddressSanitizer and UndefinedBehaviorSanitizer, and, where clang is
# installed, the fuzz targets with libFuzzer.
set -euo pipefail
cd "$(dirname "$0")/.."
args=(-DQUILLON_SANITIZE=ON)
# Line tables are all a sanitizer report needs, and they link much faster than full debug information.
if command -v clang++ >/dev/null; then
  args+=(-DCMAKE_CXX_COMPILER=clang++ -DQUILLON_FUZZ=ON "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -gline-tables-only")
else
  args+=("-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1")
fi
command -v ccache >/dev/null && args+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug "${args[@]}" >/dev/null
cmake --build build-asan -j"$(nproc)"
