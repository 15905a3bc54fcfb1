#!/usr/bin/env bash
# Runs the tools and the program on a small file system until it fills, and checks that every
# write fails cleanly: no crash, a plain error, nothing written earlier damaged, and the program
# keeps running and says so once.
#
#   tools/reliability/full-disk.sh [--build DIR] [--levels N]
#
# The file system is a tmpfs with a size limit, mounted (and removed) by the script; where
# mounting is not allowed the runs use a file size limit (RLIMIT_FSIZE) instead. Each scenario
# runs at N levels of free space (default 12) from none to enough, and once more under a file
# size limit that cuts writes off part-way. Prints one line per run and a summary; exit status 1
# when any run broke a promise.
# The whole script is one block, so editing the file while it runs does not change the run.
{
set -uo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
build=build
levels=12
while [ $# -gt 0 ]; do
  case $1 in
    --build) build=$2; shift 2 ;;
    --levels) levels=$2; shift 2 ;;
    -h|--help) sed -n '2,13p' "$0"; exit 0 ;;
    *) echo "unknown argument $1" >&2; exit 2 ;;
  esac
done
tool=$root/$build/pixelgem-tool
game=$root/$build/pixelgem
driver=$root/$build/pixelgem-reliability
for b in "$tool" "$game" "$driver"; do
  [ -x "$b" ] || { echo "missing $b: build first (cmake --build $build)" >&2; exit 2; }
done
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy

work=$(mktemp -d "${TMPDIR:-/tmp}/pixelgem-full-disk.XXXXXX")
mnt=$work/small
mkdir -p "$mnt"
mounted=0
cleanup() {
  if [ $mounted = 1 ]; then umount "$mnt" 2>/dev/null || umount -l "$mnt" 2>/dev/null; fi
  rm -rf "$work"
}
trap cleanup EXIT
# Writes past a file size limit raise SIGXFSZ; ignored, they fail with EFBIG as a full disk would.
trap '' XFSZ

mount_small() { # SIZE (bytes)
  if [ $mounted = 1 ]; then
    mount -o remount,size="$1" "$mnt" 2>/dev/null && return 0
    umount "$mnt"; mounted=0
  fi
  if mount -t tmpfs -o size="$1",mode=0755 tmpfs "$mnt" 2>/dev/null; then mounted=1; return 0; fi
  return 1
}
if mount_small 1M; then mode=tmpfs; else mode=fsize; fi
echo "file system: $mode"

free_bytes() { df --output=avail -B1 "$mnt" | tail -1 | tr -d ' '; }
# Leaves about LEFT bytes free (tmpfs counts whole pages).
fill() {
  rm -f "$mnt/filler"
  [ $mode = tmpfs ] || return 0
  local avail size
  avail=$(free_bytes)
  size=$((avail - $1))
  [ $size -gt 0 ] && fallocate -l "$size" "$mnt/filler" 2>/dev/null || true
}
unfill() { rm -f "$mnt/filler"; }

runs=0
broken=0
note() { printf '%-14s %-22s %s\n' "$1" "$2" "$3"; }
fail() { broken=$((broken + 1)); note "$1" "$2" "BROKEN: $3"; }
# Exit status of a run that was not a crash: below 128 (a signal gives 128 + its number).
clean_exit() { [ "$1" -lt 128 ]; }
checksum() { (cd "$1" && find . -type f ! -name filler -print0 | sort -z | xargs -0 sha256sum); }

# ---- the old store's conversion (pixelgem-tool migrate) --------------------------------------
migrate_run() { # LABEL LEFT [FSIZE_KB]
  local label=$1 left=$2 limit=${3:-}
  rm -rf "$mnt/private"; unfill
  mkdir -p "$mnt/private"
  "$driver" old-store "$mnt/private" 150 >/dev/null || { fail migrate "$label" "cannot write the old store"; return; }
  local before; before=$(sha256sum <"$mnt/private/Saves/progress1.bin")
  fill "$left"
  local rc=0
  if [ -n "$limit" ]; then
    # Output through a pipe: the limit would apply to a log file too.
    (ulimit -f "$limit"; exec "$tool" migrate --data-dir "$mnt/private") 2>&1 | cat >"$work/err"
    rc=${PIPESTATUS[0]}
  else
    "$tool" migrate --data-dir "$mnt/private" >"$work/err" 2>&1 || rc=$?
  fi
  runs=$((runs + 1))
  if ! clean_exit $rc; then fail migrate "$label" "exit $rc (crashed)"; return; fi
  if [ $rc = 1 ]; then fail migrate "$label" "the old store was reported unreadable"; return; fi
  if [ $rc = 2 ]; then
    grep -q "could not be written" "$work/err" || { fail migrate "$label" "exit 2 without saying why"; return; }
    [ -f "$mnt/private/Saves/progress1.bin" ] && [ "$(sha256sum <"$mnt/private/Saves/progress1.bin")" = "$before" ] ||
      { fail migrate "$label" "the old store was changed although records were not written"; return; }
  fi
  "$driver" check "$mnt/private" >"$work/check" || { fail migrate "$label" "$(grep -m1 '^bad' "$work/check")"; return; }
  # With room again the conversion completes from what was left.
  unfill
  local rc2=0
  "$tool" migrate --data-dir "$mnt/private" >"$work/out2" 2>&1 || rc2=$?
  if [ $rc2 != 0 ]; then fail migrate "$label" "the conversion does not finish once there is room (exit $rc2)"; return; fi
  local records; records=$(find "$mnt/private/Progress" -maxdepth 1 -type f \( -name '*.sfs' -o -name '*.cfs' \) | wc -l)
  if [ "$records" != 120 ]; then fail migrate "$label" "$records record files after the conversion, not 120"; return; fi
  note migrate "$label" "exit $rc, then 0 with room; $(tail -1 "$work/check")"
}

# ---- progress record saves (the progress store's write, through the helper) ------------------
saves_run() { # LABEL LEFT [FSIZE_KB]
  local label=$1 left=$2 limit=${3:-}
  rm -rf "$mnt/private"; unfill
  mkdir -p "$mnt/private"
  "$driver" save-loop "$mnt/private" 1700000000000 1 300 >"$work/out" || { fail saves "$label" "the first saves failed"; return; }
  fill "$left"
  local rc=0
  if [ -n "$limit" ]; then
    (ulimit -f "$limit"; exec "$driver" save-loop "$mnt/private" 1700000000000 301 1600) 2>&1 | cat >"$work/out"
    rc=${PIPESTATUS[0]}
  else
    "$driver" save-loop "$mnt/private" 1700000000000 301 1600 >"$work/out" 2>&1 || rc=$?
  fi
  runs=$((runs + 1))
  if ! clean_exit $rc; then fail saves "$label" "exit $rc (crashed)"; return; fi
  local last; last=$(grep '^saved' "$work/out" | tail -1 | cut -d' ' -f2)
  local failed; failed=$(grep -c '^failed' "$work/out")
  "$driver" check "$mnt/private" 1700000000000 "${last:-300}" >"$work/check" ||
    { fail saves "$label" "$(grep -m1 '^bad' "$work/check")"; return; }
  note saves "$label" "last save ${last:-300} (of 1600), $failed failed; $(tail -1 "$work/check")"
}

# ---- the content build (pixelgem-tool content-build) -----------------------------------------
reference=$work/reference
echo "building the reference release (on the normal disk)..."
"$tool" content-build content/pictures "$reference/release" --assets "$reference/assets" \
  >/dev/null 2>&1 || { echo "the reference content build failed" >&2; exit 1; }
# Room the release takes (in whole blocks, as the small file system counts it).
release_bytes=$(du -sB1 "$reference" | cut -f1)

content_run() { # LABEL LEFT FRESH(0: over a complete earlier build)
  local label=$1 left=$2 fresh=$3
  rm -rf "$mnt/out"; unfill
  if [ "$fresh" = 0 ]; then
    cp -r "$reference" "$mnt/out" || { fail content "$label" "no room for the earlier release"; return; }
  else
    mkdir -p "$mnt/out"
  fi
  fill "$left"
  local rc=0
  "$tool" content-build content/pictures "$mnt/out/release" --assets "$mnt/out/assets" \
    >"$work/out" 2>"$work/err" || rc=$?
  runs=$((runs + 1))
  if ! clean_exit $rc; then fail content "$label" "exit $rc (crashed)"; return; fi
  local full; full=$(free_bytes)
  if [ $rc = 0 ] && [ $mode = tmpfs ] && [ "$left" -lt "$release_bytes" ] && [ "$fresh" = 1 ]; then
    fail content "$label" "reported success without room for the release"; return
  fi
  if [ $rc != 0 ] && ! [ -s "$work/err" ]; then fail content "$label" "exit $rc without an error line"; return; fi
  local temps; temps=$(find "$mnt/out" -name '*.tmp*' | wc -l)
  if [ "$temps" != 0 ]; then fail content "$label" "$temps temporary files left behind"; return; fi
  if [ "$fresh" = 0 ]; then
    if [ "$(cd "$mnt/out" && checksum .)" != "$(cd "$reference" && checksum .)" ]; then
      fail content "$label" "the earlier release was changed"; return
    fi
  else
    # Whatever was written is whole: every file equals the reference's.
    local f bad=0
    while IFS= read -r f; do
      cmp -s "$mnt/out/$f" "$reference/$f" || { bad=1; break; }
    done < <(cd "$mnt/out" && find . -type f ! -name filler)
    [ $bad = 0 ] || { fail content "$label" "a written file differs from the reference: $f"; return; }
  fi
  note content "$label" "exit $rc: $(tail -1 "$work/err" | cut -c1-80)"
}

# ---- the program (headless) --------------------------------------------------------------------
program_run() { # LABEL LEFT [FSIZE_KB]
  local label=$1 left=$2 limit=${3:-}
  rm -rf "$mnt/private" "$mnt/shot.png"; unfill
  mkdir -p "$mnt/private"
  # A first run with room, then progress as a player would have it.
  "$game" --data-dir "$mnt/private" --offline --screenshot-after 1 "$work/first.png" >/dev/null 2>&1 ||
    { fail program "$label" "the first run failed"; return; }
  "$driver" save-loop "$mnt/private" 1700000000000 1 200 >/dev/null
  rm -rf "$work/before"; cp -r "$mnt/private" "$work/before"
  fill "$left"
  local rc=0
  if [ -n "$limit" ]; then
    (ulimit -f "$limit"; exec "$game" --data-dir "$mnt/private" --offline --screenshot-after 4 "$mnt/shot.png") \
      2>&1 | cat >"$work/log"
    rc=${PIPESTATUS[0]}
  else
    "$game" --data-dir "$mnt/private" --offline --screenshot-after 4 "$mnt/shot.png" >"$work/log" 2>&1 || rc=$?
  fi
  runs=$((runs + 1))
  if ! clean_exit $rc; then fail program "$label" "exit $rc (crashed)"; return; fi
  if ls "$mnt/private" | grep -q 'broken'; then fail program "$label" "preferences were moved aside"; return; fi
  # The check reads the database, which needs room for its shared-memory file.
  unfill
  "$driver" check "$mnt/private" 1700000000000 200 >"$work/check" ||
    { fail program "$label" "$(grep -m1 '^bad' "$work/check")"; return; }
  local said; said=$(grep -c 'storage is full' "$work/log")
  if [ "$left" = 0 ] && [ "$said" != 1 ]; then
    fail program "$label" "said the storage is full $said times (expected once)"; return
  fi
  [ "$said" -le 1 ] || { fail program "$label" "said the storage is full $said times"; return; }
  # The files from before: when nothing could be written they are as they were, except that an
  # event log may have grown within its last block (its old lines still come first).
  local changed=unchanged f
  while IFS= read -r f; do
    cmp -s "$work/before/$f" "$mnt/private/$f" && continue
    changed=changed
    if [ "$left" = 0 ] && [ $mode = tmpfs ] && [ -z "$limit" ]; then
      if [[ $f == *.jsonl ]] && cmp -s -n "$(stat -c %s "$work/before/$f")" "$work/before/$f" "$mnt/private/$f"; then
        continue
      fi
      fail program "$label" "$f changed although nothing could be written"; return
    fi
  done < <(cd "$work/before" && find . -type f)
  note program "$label" "exit $rc, full-storage notice $said, earlier files $changed; $(tail -1 "$work/check")"
}

level_list() { # MAX: N levels from 0 to MAX
  local i
  for ((i = 0; i < levels; i++)); do echo $((i * $1 / (levels - 1))); done
}

if [ $mode = tmpfs ]; then
  mount_small 4M
  for left in $(level_list 262144); do migrate_run "free $left" "$left"; done
  for left in $(level_list 16384); do saves_run "free $left" "$left"; done
  for left in $(level_list 1048576); do program_run "free $left" "$left"; done
  mount_small $((release_bytes * 2 + 4 * 1048576))
  for left in $(level_list "$release_bytes"); do content_run "fresh, free $left" "$left" 1; done
  content_run "over earlier, free 0" 0 0
  mount_small 4M
fi
# File size limits (KiB) cut single writes off part-way: a record, a preview, the database.
for kb in 1 2; do
  migrate_run "file limit ${kb}K" 1073741824 "$kb"
  saves_run "file limit ${kb}K" 1073741824 "$kb"
  program_run "file limit ${kb}K" 1073741824 "$kb"
done

echo "full-disk runs: $runs, broken: $broken"
[ $broken = 0 ]
exit
}
