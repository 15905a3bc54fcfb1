#!/usr/bin/env bash
# Draws the store screenshots of the AppStream metadata with the game itself, headless, into
# dist/screenshots/: the library, a picture being painted and the daily calendar.
#   scripts/make-screenshots.sh [BUILD_DIR]     (default: build; the game must be built there)
# Each shot comes from a fresh data folder on a fixed day, offline, in English, so the same build
# draws the same pictures.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
game=$build/pixelgem
out=$root/dist/screenshots
[ -x "$game" ] || { echo "make-screenshots: no game at $game (build it first)" >&2; exit 1; }
mkdir -p "$out"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy

# shoot NAME EXTRA_ARGS... : commands come from standard input, one at a time with a pause so that
# the loading (which runs in real time) keeps up with the fixed-step play; "settle" lets six
# seconds of play pass in short steps with real time between them (a start-up step that waits
# for a worker thread needs frames after the thread is done).
shoot() {
  local name=$1
  shift
  local data=$scratch/$name
  mkdir -p "$data"
  echo '{"active":{"tutorial_picture":"0"}}' >"$data/remote_config.json"
  while IFS= read -r command; do
    case $command in
      settle) for _ in 1 2 3 4 5 6 7 8 9 10 11 12; do printf 'wait 0.5\n'; sleep 0.3; done ;;
      *) printf '%s\n' "$command"; sleep 1 ;;
    esac
  done | "$game" "$@" --data-dir "$data" --offline --fixed-step --now 2027-01-04T12:00 --locale en --script - \
    >"$scratch/$name.log" 2>&1 || { cat "$scratch/$name.log" >&2; exit 1; }
  [ -s "$out/$name.png" ] || { echo "make-screenshots: $name.png was not drawn" >&2; exit 1; }
  echo "dist/screenshots/$name.png"
}

# The consent window's accept button sits at (270, 737) of the 540 × 960 frame.
shoot library <<EOF
wait 1
tap 270 737
settle
shot $out/library.png
quit
EOF

shoot painting --open 1641859200000 <<EOF
wait 1
tap 270 737
settle
tap 150 500
wait 3
shot $out/painting.png
quit
EOF

shoot daily <<EOF
wait 1
tap 270 737
settle
tap 337 840
wait 2
shot $out/daily.png
quit
EOF
