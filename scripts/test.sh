#!/usr/bin/env bash
# Installs what the project needs, builds it twice (plain, and with address and undefined-behaviour
# sanitizers) and runs every test of both builds; then builds everything once more with clang (no
# tests there: it only proves the code compiles with the compiler phones use), and runs each fuzz
# target briefly over its seeds and kept cases so a decoder regression fails here too.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)

run_build() {
  local dir=$1; shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  (cd "$dir" && ctest --output-on-failure -j "$jobs" --timeout 300)
}

echo "== plain build"
run_build build
echo "== sanitizer build"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
  run_build build-asan -DPIXELGEM_SANITIZE=ON -DPIXELGEM_BENCH=OFF
echo "== clang build"
cmake -S . -B build-clang -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build build-clang -j "$jobs"
echo "== fuzz targets (kept cases and seeds, a few seconds each)"
bash tools/reliability/fuzz.sh --check --jobs "$jobs"
