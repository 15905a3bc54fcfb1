#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, address and undefined-behaviour sanitizers), seeds
# each target's corpus from the shipped files, the fixtures and the kept cases, runs the targets
# and prints one line per target: executions, coverage (edges), features, corpus size, findings.
#
#   tools/reliability/fuzz.sh [--time SECONDS | --runs N] [--jobs N] [--workers N] [--build DIR]
#                             [--corpus DIR] [--check] [TARGET...]
#
#   --time S    run each target for S seconds (default 60)
#   --runs N    run each target for N executions (with --time: whichever comes first)
#   --jobs N    targets run at once (default 4)
#   --workers N processes per target, sharing its corpus (default 1; --runs is their sum); the
#               processes in all are jobs x workers
#   --build D   the fuzz build folder (default build-fuzz)
#   --corpus D  where the growing corpora live (default BUILD/corpus/TARGET)
#   --check     CI: run every kept case and seed once, then fuzz each target for --time (default 3)
#   --prebuilt  use the fuzz build as it is (no configure, no build), as its ctest does
# The build is the `fuzz` preset of CMakePresets.json, in BUILD.
# Findings (crash-*, leak-*, timeout-*, oom-*) are written to BUILD/findings/TARGET/; the exit
# status is 1 when there is any. Keep a finding as a case with tools/reliability/fuzz/cases/TARGET/.
# The whole script is one block, so editing the file while it runs does not change the run.
{
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD

time_limit=""
runs=""
jobs=4
workers=1
build=build-fuzz
corpus_root=""
check=0
prebuilt=0
targets=()
while [ $# -gt 0 ]; do
  case $1 in
    --time) time_limit=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --workers) workers=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    --corpus) corpus_root=$2; shift 2 ;;
    --check) check=1; shift ;;
    --prebuilt) prebuilt=1; shift ;;
    -h|--help) sed -n '2,21p' "$0"; exit 0 ;;
    -*) echo "unknown option $1" >&2; exit 2 ;;
    *) targets+=("$1"); shift ;;
  esac
done
if [ -z "$time_limit" ] && [ -z "$runs" ]; then
  if [ $check = 1 ]; then time_limit=3; else time_limit=60; fi
fi
if [ $check = 1 ]; then
  # A fresh corpus of seeds and kept cases, so the check is the same on every machine.
  corpus_root=${corpus_root:-$build/corpus-check}
  rm -rf "$corpus_root"
fi
corpus_root=${corpus_root:-$build/corpus}

export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root}
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
if [ $prebuilt = 0 ]; then
  # A fuzz build folder an older version of this script made with another generator starts afresh.
  if [ -f "$build/CMakeCache.txt" ] && ! grep -qx 'CMAKE_GENERATOR:INTERNAL=Ninja' "$build/CMakeCache.txt"; then
    rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles"
  fi
  cmake --preset fuzz -B "$build" "${launcher[@]}" >/dev/null
  cmake --build "$build" --target pixelgem_fuzz -j "${BUILD_JOBS:-$jobs}" >/dev/null
fi
bin=$build/tools/reliability/fuzz

if [ ${#targets[@]} -eq 0 ]; then
  for f in "$bin"/fuzz_*; do
    name=${f##*/fuzz_}
    [ "$name" = seeds ] || targets+=("$name")
  done
fi

# ---- seeds -------------------------------------------------------------------------------------
seeds=$build/seeds
rm -rf "$seeds"
"$bin/fuzz_seeds" "$seeds"
python3 - "$seeds" <<'EOF'
# Small valid server documents cut from the release folder (whole pages only slow the fuzzer).
import json, os, shutil, sys, glob
out = sys.argv[1]
def put(target, name, data):
    os.makedirs(os.path.join(out, target), exist_ok=True)
    mode = 'wb' if isinstance(data, bytes) else 'w'
    with open(os.path.join(out, target, name), mode) as f: f.write(data)
def copy(target, path):
    os.makedirs(os.path.join(out, target), exist_ok=True)
    shutil.copy(path, os.path.join(out, target, os.path.basename(path)))
rel = 'content/release'
page = json.load(open(f'{rel}/library/page_1.json'))
daily = json.load(open(sorted(glob.glob(f'{rel}/library/page_2*.json'))[0]))
for target in ('json_page', 'json_library'):
    put(target, 'page.json', json.dumps(page[:3]))
    put(target, 'daily.json', json.dumps(daily[:2]))
pages = json.load(open(f'{rel}/library/pages.json'))
put('json_pages', 'pages.json', json.dumps(dict(list(pages.items())[:3])))
put('json_servers', 'servers.json', open(f'{rel}/servers.json').read())
put('json_meta', 'meta.json', open(f'{rel}/lockit/meta.json').read())
table = json.load(open(f'{rel}/lockit/index.html'))['localization']
small = {loc: dict(list(texts.items())[:6]) for loc, texts in list(table.items())[:3]}
put('json_lockit', 'lockit.json', json.dumps({'localization': small}, ensure_ascii=False))
copy('json_remote_config', f'{rel}/remote_config.json')
copy('json_game_config', 'assets/config/game_config.json')
# The general graph reader: every stored document's seed and the object-graph fixtures.
for p in glob.glob(f'{out}/graph_*/*') + glob.glob('tests/data/nrbf/*.bin'): copy('graph', p)
# Pictures: the small shipped ones and the smallest library images.
for p in glob.glob('assets/pictures/*.png'): copy('png', p)
for p in sorted(glob.glob('assets/Images/*.png'), key=os.path.getsize)[:8]: copy('png', p)
EOF

# ---- runs --------------------------------------------------------------------------------------
findings_root=$build/findings
logs=$build/fuzz-logs
mkdir -p "$logs"

run_target() {
  local t=$1
  local corpus=$corpus_root/$t findings=$findings_root/$t
  rm -rf "$findings"
  mkdir -p "$corpus" "$findings"
  local cases=$root/tools/reliability/fuzz/cases/$t
  [ -d "$seeds/$t" ] && cp -n "$seeds/$t"/* "$corpus"/ 2>/dev/null || true
  [ -d "$cases" ] && cp -n "$cases"/* "$corpus"/ 2>/dev/null || true
  local limit=()
  [ -n "$time_limit" ] && limit+=(-max_total_time="$time_limit")
  [ -n "$runs" ] && limit+=(-runs="$(((runs + workers - 1) / workers))")
  local extra=()
  [ -n "${FUZZ_MAX_LEN:-}" ] && extra+=(-max_len="$FUZZ_MAX_LEN")
  # Every kept case and seed first, each once: a regression fails here even before fuzzing.
  if [ -d "$cases" ] && [ -n "$(ls -A "$cases")" ]; then
    if ! "$bin/fuzz_$t" -artifact_prefix="$findings/" -rss_limit_mb=2560 -timeout=20 "$cases"/* \
        >"$logs/$t.cases.log" 2>&1; then
      echo "$t: a kept case fails (see $logs/$t.cases.log)" >&2
      cp "$logs/$t.cases.log" "$findings/crash-kept-case.log"
    fi
  fi
  # Workers share the corpus folder; each takes up what the others found as it reloads it.
  local w log
  rm -f "$logs/$t".w*.log
  for ((w = 1; w <= workers; w++)); do
    log=$logs/$t.log
    [ $w -gt 1 ] && log=$logs/$t.w$w.log
    ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 \
      "$bin/fuzz_$t" "$corpus" "${limit[@]}" "${extra[@]}" -artifact_prefix="$findings/" \
      -rss_limit_mb=2560 -timeout=20 -print_final_stats=1 -close_fd_mask=1 >"$log" 2>&1 &
  done
  wait || true
}

export -f run_target
export bin seeds corpus_root findings_root logs root time_limit runs workers
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_target {}'

# ---- report ------------------------------------------------------------------------------------
status=0
printf '%-22s %14s %8s %8s %8s %9s\n' target executions cov ft corpus findings
for t in "${targets[@]}"; do
  # Executions are the workers' sum, coverage and features the best worker's.
  execs="" cov="" ft=""
  for log in "$logs/$t.log" "$logs/$t".w*.log; do
    [ -f "$log" ] || continue
    e=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1 || true)
    if [ -z "$e" ]; then execs=""; break; fi
    execs=$((${execs:-0} + e))
    line=$(grep -E '^#[0-9]+' "$log" | grep -E 'cov: ' | tail -1 || true)
    c=$(echo "$line" | grep -o 'cov: [0-9]*' | grep -o '[0-9]*' || true)
    f=$(echo "$line" | grep -o 'ft: [0-9]*' | grep -o '[0-9]*' || true)
    [ -n "$c" ] && [ "$c" -gt "${cov:-0}" ] && cov=$c
    [ -n "$f" ] && [ "$f" -gt "${ft:-0}" ] && ft=$f
  done
  corp=$(find "$corpus_root/$t" -type f | wc -l)
  found=$(find "$findings_root/$t" -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | wc -l)
  printf '%-22s %14s %8s %8s %8s %9s\n' "$t" "${execs:-?}" "${cov:-?}" "${ft:-?}" "$corp" "$found"
  if [ "$found" != 0 ] || [ -z "$execs" ]; then status=1; fi
  if [ "$found" != 0 ]; then ls "$findings_root/$t" | sed "s|^|    $findings_root/$t/|" >&2; fi
done
exit $status
}
