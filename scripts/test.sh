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

# The end-to-end tests whose screens depend on the date, again at dates where calendars turn: the
# last day of a month, 1 January, 29 February, and a day after the shipped daily pictures end. Only
# those tests run again (the rest of the suite runs at the harness's fixed date).
rerun_dated_e2e() {
  local dir=$1
  local tests='Menu.DailyCalendar*:DaysOfPlay.*:Reminders.*'
  for now in 2027-04-30T22:30:00 2028-01-01T09:00:00 2028-02-29T12:00:00 2031-03-15T12:00:00; do
    echo "== dated end-to-end tests at $now"
    PIXELGEM_E2E_NOW=$now SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
      "$dir/pixelgem_tests_e2e" --gtest_filter="$tests" --gtest_brief=1
  done
}

echo "== plain build"
run_build build
rerun_dated_e2e build
echo "== sanitizer build"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
  run_build build-asan -DPIXELGEM_SANITIZE=ON -DPIXELGEM_BENCH=OFF
echo "== clang build"
cmake -S . -B build-clang -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build build-clang -j "$jobs"
echo "== fuzz targets (kept cases and seeds, a few seconds each)"
bash tools/reliability/fuzz.sh --check --jobs "$jobs"
