#!/usr/bin/env bash
# Crash consistency: starts work that writes the private folder, sends SIGKILL at a random moment,
# and checks that every file in the folder still decodes and no saved progress was lost.
#
#   tools/reliability/kill.sh [--build DIR] [--trials N] [--jobs N] [--seed S] [--kinds K,K...]
#
# Each trial picks one of (all four unless --kinds names some):
#   saves    the progress store's record write in a loop (pixelgem-reliability save-loop, through
#            the background writer); after the kill the record holds at least the last save the
#            loop reported written
#   convert  the old store's conversion (pixelgem-tool migrate); after the kill the folder checks,
#            and a second conversion ends with every record exactly as an uninterrupted one
#   program  the program starting up headless (preferences, remote values, analytics)
#   paint    scripted painting (tools/reliability/play.py): the program opens a picture and places
#            4 diamonds, then leaves it; the kill lands during start-up, a few milliseconds after
#            the Nth diamond's placement went out (the first one is a save point) or after the back
#            key went out (leaving is the next save point). After the kill the record holds at
#            least the last save point's diamonds that the game had on disk when the player
#            reported it (1 once the first was placed, all once it left; saves are written in the
#            background and the player reports a save point once none is on its way)
# Prints one line per trial that lost anything and a summary (trials, kills, losses); exit status 1
# on any loss.
# The whole script is one block, so editing the file while it runs does not change the run.
{
set -uo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
build=build
trials=1000
jobs=3
seed=$RANDOM
kinds_arg=saves,convert,program,paint
while [ $# -gt 0 ]; do
  case $1 in
    --build) build=$2; shift 2 ;;
    --trials) trials=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --seed) seed=$2; shift 2 ;;
    --kinds) kinds_arg=$2; shift 2 ;;
    -h|--help) sed -n '2,22p' "$0"; exit 0 ;;
    *) echo "unknown argument $1" >&2; exit 2 ;;
  esac
done
export tool=$root/$build/pixelgem-tool game=$root/$build/pixelgem driver=$root/$build/pixelgem-reliability
for b in "$tool" "$game" "$driver"; do
  [ -x "$b" ] || { echo "missing $b: build first (cmake --build $build)" >&2; exit 2; }
done
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
export work=$(mktemp -d "${TMPDIR:-/tmp}/pixelgem-kill.XXXXXX")
trap 'rm -rf "$work"' EXIT

# What an uninterrupted conversion of the same old store gives.
mkdir -p "$work/reference"
"$driver" old-store "$work/reference" 150 >/dev/null
"$tool" migrate --data-dir "$work/reference" 2>/dev/null | grep -P '^\d+\t' | sort >"$work/reference.txt"
export key=1700000000000

# The painting trials start from a private folder where the first start (consent) is behind.
export play=$root/tools/reliability/play.py picture=1641859200000
if [[ ,$kinds_arg, == *,paint,* ]]; then
  mkdir -p "$work/painter"
  python3 "$play" "$game" "$work/painter" $picture 0 >/dev/null || { echo "the painting session does not run" >&2; exit 2; }
fi

trial() { # N KIND DELAY_MS
  local n=$1 kind=$2 delay=$3 dir=$work/t$1
  rm -rf "$dir"; mkdir -p "$dir/private"
  local pid
  case $kind in
    saves)
      "$driver" save-loop "$dir/private" $key 1 1600 >"$dir/out" 2>&1 & pid=$! ;;
    convert)
      "$driver" old-store "$dir/private" 150 >/dev/null
      "$tool" migrate --data-dir "$dir/private" >"$dir/out" 2>&1 & pid=$! ;;
    program)
      "$game" --data-dir "$dir/private" --offline --screenshot-after 2 "$dir/shot.png" >"$dir/out" 2>&1 & pid=$! ;;
    paint)
      cp -r "$work/painter/." "$dir/private/"
      # The player itself kills the program at the moment (EVENT:MS).
      python3 "$play" "$game" "$dir/private" $picture 4 --kill "${delay%%:*}" "${delay##*:}" >"$dir/out" 2>&1 ;;
  esac
  local killed=0
  if [ $kind = paint ]; then
    grep -q '^killed' "$dir/out" && killed=1
  else
    sleep "$(printf '%d.%03d' $((delay / 1000)) $((delay % 1000)))"
    kill -9 $pid 2>/dev/null && killed=1
    wait $pid 2>/dev/null
  fi
  local problem=""
  case $kind in
    saves)
      local last; last=$(grep '^saved' "$dir/out" | tail -1 | cut -d' ' -f2)
      "$driver" check "$dir/private" $key "${last:-0}" >"$dir/check" || problem=$(grep -m1 '^bad' "$dir/check") ;;
    convert)
      if ! "$driver" check "$dir/private" >"$dir/check"; then
        problem=$(grep -m1 '^bad' "$dir/check")
      else
        "$tool" migrate --data-dir "$dir/private" >"$dir/again" 2>&1
        local rc=$?
        if [ -f "$dir/private/Saves/progress1.bin" ] && [ $rc = 0 ]; then problem="the old store is still there"; fi
        # The second run prints the records only when it converted; else compare the files.
        if [ -z "$problem" ] && grep -qP '^\d+\t' "$dir/again"; then
          grep -P '^\d+\t' "$dir/again" | sort | cmp -s - "$work/reference.txt" || problem="the records differ from an uninterrupted conversion"
        fi
        if [ -z "$problem" ]; then
          local a b
          a=$(cd "$dir/private/Progress" && find . -maxdepth 1 -type f ! -name '*.tmp*' | sort | xargs sha256sum)
          b=$(cd "$work/reference/Progress" && find . -maxdepth 1 -type f | sort | xargs sha256sum)
          [ "$a" = "$b" ] || problem="the record files differ from an uninterrupted conversion"
        fi
      fi ;;
    program)
      "$driver" check "$dir/private" >"$dir/check" || problem=$(grep -m1 '^bad' "$dir/check") ;;
    paint)
      local placed at_least=0
      placed=$(grep '^placed' "$dir/out" | tail -1 | cut -d' ' -f2)
      if grep -q '^left' "$dir/out"; then at_least=${placed:-0}; elif [ -n "$placed" ]; then at_least=1; fi
      if grep -qE 'Traceback|Error' "$dir/out" && [ $killed = 0 ]; then
        problem="the painting session failed: $(grep -m1 -E 'Error' "$dir/out")"
      elif ! "$driver" check "$dir/private" $picture $at_least >"$dir/check"; then
        problem="$(grep -m1 '^bad' "$dir/check") (placed ${placed:-0}, at least $at_least kept)"
      fi ;;
  esac
  if [ -n "$problem" ]; then
    echo "LOSS trial $n ($kind, kill after ${delay} ms): $problem"
    cp -r "$dir" "$work/../pixelgem-kill-loss-$n" 2>/dev/null
  else
    local at=""
    [ $kind = paint ] && at=" at=${delay%%:*}"
    echo "ok $n $kind $killed$at"
  fi
  rm -rf "$dir"
}
export -f trial

# Kill moments: the save loop writes a record every few milliseconds; the conversion of 150
# records takes about a second and a half on a disk that syncs; start-up a little more. Delays
# cover each from the start to past the end.
RANDOM=$seed
plan=$work/plan
: >"$plan"
IFS=, read -ra kinds <<<"$kinds_arg"
for ((i = 1; i <= trials; i++)); do
  kind=${kinds[$((RANDOM % ${#kinds[@]}))]}
  case $kind in
    saves) delay=$((RANDOM % 900 + 20)) ;;
    convert) delay=$((RANDOM % 2000)) ;;
    program) delay=$((RANDOM % 2000)) ;;
    paint)
      # Painting: a quarter during start-up, a third right at the first diamond's save, the rest
      # at a later diamond or at leaving.
      r=$((RANDOM % 12))
      if [ $r -lt 3 ]; then delay=start:$((RANDOM % 3000))
      elif [ $r -lt 7 ]; then delay=placing1:$((RANDOM % 40))
      elif [ $r -lt 9 ]; then delay=placing$((RANDOM % 3 + 2)):$((RANDOM % 40))
      else delay=leaving:$((RANDOM % 80)); fi ;;
  esac
  echo "$i $kind $delay" >>"$plan"
done
xargs -P "$jobs" -L 1 bash -c 'trial "$@"' _ <"$plan" >"$work/results"

grep '^LOSS' "$work/results"
total=$(grep -c . "$work/results")
losses=$(grep -c '^LOSS' "$work/results")
for kind in "${kinds[@]}"; do
  k=$(grep -c " $kind " "$work/results" || true)
  kk=$(grep -cE " $kind 1( |$)" "$work/results" || true)
  echo "$kind: $k trials, $kk killed while running"
done
if grep -q ' paint 1 ' "$work/results"; then
  printf 'paint kills: '
  grep -o ' paint 1 at=[a-z]*' "$work/results" | sed 's/.*at=//' | sort | uniq -c | awk '{printf "%s %s, ", $2, $1}'
  echo "(placing: a diamond's placement; the first is a save point)"
fi
echo "kill -9 trials: $total (seed $seed), losses: $losses"
[ "$losses" = 0 ]
exit
}
