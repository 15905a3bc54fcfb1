#!/usr/bin/env bash
# Installs what the project needs, builds it twice (plain, and with address and undefined-behaviour
# sanitizers) and runs every test of both builds (the plain one also at a few fixed dates); then
# compiles every source once more with clang (no tests there: it only proves the code compiles
# with the compiler phones use, so only the game is linked), and runs each fuzz target briefly over
# its seeds and kept cases so a decoder regression fails here too. At the end it prints each
# stage's wall-clock and processor time (user + system, the stage's child processes included).
#
#   scripts/test.sh            everything, as CI runs it (.ci/run)
#   PIXELGEM_JOBS=N            parallel jobs (default: every core)
# The builds are the presets of CMakePresets.json (ci-plain, sanitizer, clang, fuzz) in build/,
# build-asan/, build-clang/ and build-fuzz/. A compiler cache is used when CMAKE_CXX_COMPILER_LAUNCHER
# is set in the environment; nothing here needs one.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${PIXELGEM_JOBS:-$(nproc)}

# ---- stage timing ------------------------------------------------------------------------------
# Every stage runs even when an earlier one failed (a build that failed makes its tests fail too),
# so one run shows every fault; the script fails at the end if any stage did.
stage_names=() stage_walls=() stage_cpus=() stage_results=()
times_file=$(mktemp)
trap 'rm -f "$times_file"' EXIT
# The processor time of this shell's finished children so far, user + system, in seconds, into
# the variable named $1 (`times` must run in this shell itself: in a command substitution it would
# see only the subshell's children).
children_cpu() {
  times >"$times_file"
  printf -v "$1" '%s' "$(awk 'NR == 2 { t = 0; for (i = 1; i <= 2; ++i) { split($i, p, "m"); t += p[1] * 60 + p[2] }
                                      printf "%.2f", t }' "$times_file")"
}
stage() {
  local name=$1; shift
  echo "== $name"
  local wall0 cpu0 cpu1 status
  wall0=$(date +%s.%N)
  children_cpu cpu0
  # In a subshell of its own so that `set -e` holds inside the stage's functions too.
  set +e
  (set -e; "$@")
  status=$?
  set -e
  children_cpu cpu1
  stage_names+=("$name")
  stage_walls+=("$(awk -v a="$wall0" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }')")
  stage_cpus+=("$(awk -v a="$cpu0" -v b="$cpu1" 'BEGIN { printf "%.1f", b - a }')")
  if [ $status = 0 ]; then stage_results+=(ok); else stage_results+=("FAILED ($status)"); fi
}
report() {
  local i total_wall=0 total_cpu=0 failed=0
  echo
  printf '%-28s %10s %12s  %s\n' stage wall-s processor-s result
  for i in "${!stage_names[@]}"; do
    printf '%-28s %10s %12s  %s\n' "${stage_names[$i]}" "${stage_walls[$i]}" "${stage_cpus[$i]}" "${stage_results[$i]}"
    total_wall=$(awk -v a="$total_wall" -v b="${stage_walls[$i]}" 'BEGIN { print a + b }')
    total_cpu=$(awk -v a="$total_cpu" -v b="${stage_cpus[$i]}" 'BEGIN { print a + b }')
    [ "${stage_results[$i]}" = ok ] || failed=1
  done
  printf '%-28s %10s %12s\n' total "$total_wall" "$total_cpu"
  return $failed
}

# ---- builds ------------------------------------------------------------------------------------
# A build folder another generator made (a hand-made `cmake -B build`) is configured afresh.
configure() {
  local preset=$1 dir=$2
  if [ -f "$dir/CMakeCache.txt" ] && ! grep -qx 'CMAKE_GENERATOR:INTERNAL=Ninja' "$dir/CMakeCache.txt"; then
    rm -rf "$dir/CMakeCache.txt" "$dir/CMakeFiles"
  fi
  cmake --preset "$preset" >/dev/null
}
build() {
  configure "$1" "$2"
  cmake --build --preset "$1" -j "$jobs"
}
tests() {
  ctest --preset "$1" -j "$jobs"
}

# The end-to-end tests once more at each of these dates (the harness starts the game with the
# clock set to PIXELGEM_E2E_NOW), so a test that holds only around the day it was written fails:
# the machine's own day (at noon), the last day of a month (late in the evening), 1 January,
# 29 February, and a day after the shipped daily pictures end. Only the tests whose screens follow
# the date run again.
e2e_dates=("$(date +%Y-%m-%d)T12:00:00" 2027-04-30T22:30:00 2028-01-01T09:00:00 2028-02-29T12:00:00
           2031-03-15T12:00:00)
e2e_dated_tests='^(Menu\.DailyCalendar|Menu\.Carousel|DaysOfPlay\.|Reminders\.)'
e2e_at_dates() {
  local dir=$1 date
  for date in "${e2e_dates[@]}"; do
    echo "-- end-to-end tests at $date"
    (cd "$dir" && PIXELGEM_E2E_NOW=$date ctest -L e2e -R "$e2e_dated_tests" --output-on-failure --timeout 300)
  done
  # Once with the machine's clock itself moved years on (libfaketime shifts the monotonic clock
  # too): a timed wait that trusts an absolute clock reading would hang here.
  echo "-- days of play with the machine's clock at 2031-03-15"
  (cd "$dir" && PIXELGEM_E2E_NOW=2031-03-15T12:00:00 faketime '2031-03-15 12:00:00' \
     ctest -L e2e -R '^DaysOfPlay\.' --output-on-failure --timeout 300)
}

stage "install packages" bash scripts/install-deps.sh
stage "plain build" build ci-plain build
stage "plain tests" tests ci-plain
stage "plain e2e at fixed dates" e2e_at_dates build
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1
export LSAN_OPTIONS=suppressions=$PWD/tools/reliability/lsan.supp
stage "sanitizer build" build sanitizer build-asan
stage "sanitizer tests" tests sanitizer
stage "clang compile" build clang build-clang
stage "fuzz build and check" bash tools/reliability/fuzz.sh --check --jobs "$jobs"

report
