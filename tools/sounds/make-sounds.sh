#!/usr/bin/env bash
# Synthesises the game's sounds with sox and writes them to assets/sounds/ (committed with this
# script, so a build needs no sox): "tap" (a soft wooden tap), "flip" (a paper flick),
# "place" (a diamond clicking onto its cell), "complete" (a rising three-note chime for a finished
# number or zone), "win" (a short bright fanfare for a finished picture) and "background" (a calm
# 20-second music-box loop for the painting screen).
#   tools/sounds/make-sounds.sh [OUT_DIR [NAME...]]
# With names only those sounds are made (the noise in them is random, so remaking one that did not
# change only churns the repository).
set -euo pipefail

OUT=${1:-"$(cd "$(dirname "$0")/../.." && pwd)/assets/sounds"}
shift || true
ALL=(tap flip place complete win background)
WANT=("${@:-${ALL[@]}}")
want() { local w; for w in "${WANT[@]}"; do [ "$w" = "$1" ] && return 0; done; return 1; }
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
mkdir -p "$OUT"
RATE=44100
S() { sox -V1 "$@"; }

if want tap; then
# tap: two short partials falling in pitch and a breath of noise, a 2 ms attack and a fast
# (logarithmic) decay; 100 ms in all.
S -n -r $RATE -c 1 "$TMP/tap_a.wav" synth 0.1 sine 1100-640 fade l 0.002 0.1 0.098
S -n -r $RATE -c 1 "$TMP/tap_b.wav" synth 0.1 sine 2350-1500 fade l 0.001 0.1 0.099 gain -11
S -n -r $RATE -c 1 "$TMP/tap_c.wav" synth 0.1 pinknoise fade l 0.0005 0.1 0.0995 sinc 2000-6000 gain -26
S -m "$TMP/tap_a.wav" "$TMP/tap_b.wav" "$TMP/tap_c.wav" "$TMP/tap.wav" fade q 0 0.1 0.02 norm -6
S "$TMP/tap.wav" -C 5 "$OUT/tap.ogg"
fi

if want flip; then
# flip: band-passed noise that swells and falls like a card turned over, with a faint rising
# tone underneath; 180 ms.
S -n -r $RATE -c 1 "$TMP/flip_n.wav" synth 0.18 pinknoise fade h 0.05 0.18 0.12 sinc 700-4200 gain -4
S -n -r $RATE -c 1 "$TMP/flip_t.wav" synth 0.18 sine 380-760 fade h 0.04 0.18 0.13 gain -20
S -m "$TMP/flip_n.wav" "$TMP/flip_t.wav" "$TMP/flip.wav" fade q 0 0.18 0.04 norm -8
S "$TMP/flip.wav" -C 5 "$OUT/flip.ogg"
fi

# A bell-like note: FILE FREQ SECONDS DELAY GAIN_DB. A sine with two soft upper partials (2 and 3
# times the frequency, decaying faster), a 3 ms attack and a logarithmic decay, started DELAY
# seconds in.
calc() { awk "BEGIN { print $1 }"; }
bell() {
  local out=$1 f=$2 len=$3 at=$4 gain=$5
  S -n -r $RATE -c 1 "$TMP/b1.wav" synth "$len" sine "$f" fade l 0.003 "$len" "$(calc "$len - 0.003")"
  S -n -r $RATE -c 1 "$TMP/b2.wav" synth "$len" sine "$(calc "$f * 2")" fade l 0.002 "$len" "$(calc "$len * 0.6")" gain -14
  S -n -r $RATE -c 1 "$TMP/b3.wav" synth "$len" sine "$(calc "$f * 3")" fade l 0.001 "$len" "$(calc "$len * 0.35")" gain -22
  S -m "$TMP/b1.wav" "$TMP/b2.wav" "$TMP/b3.wav" "$out" pad "$at" gain "$gain"
}

if want place; then
# place: a small glassy click: a bright falling partial over a short low body and a 2 ms tick of
# noise; 120 ms, quieter than the tap because it sounds with every diamond.
S -n -r $RATE -c 1 "$TMP/place_a.wav" synth 0.12 sine 2900-2300 fade l 0.001 0.12 0.115
S -n -r $RATE -c 1 "$TMP/place_b.wav" synth 0.12 sine 820-600 fade l 0.002 0.06 0.055 gain -6
S -n -r $RATE -c 1 "$TMP/place_c.wav" synth 0.12 whitenoise fade l 0 0.004 0.004 highpass 3000 gain -20
S -n -r $RATE -c 1 "$TMP/place_d.wav" synth 0.12 sine 5600 fade l 0.002 0.08 0.075 gain -18
S -m "$TMP/place_a.wav" "$TMP/place_b.wav" "$TMP/place_c.wav" "$TMP/place_d.wav" "$TMP/place.wav" \
  fade q 0 0.12 0.03 norm -9
S "$TMP/place.wav" -C 5 "$OUT/place.ogg"
fi

if want complete; then
# complete: E5, G#5 and B5 struck 90 ms apart, the last one ringing; 700 ms.
bell "$TMP/c1.wav" 659.26 0.45 0 -2
bell "$TMP/c2.wav" 830.61 0.45 0.09 -2
bell "$TMP/c3.wav" 987.77 0.52 0.18 0
S -m "$TMP/c1.wav" "$TMP/c2.wav" "$TMP/c3.wav" "$TMP/complete.wav" trim 0 0.7 \
  reverb 20 50 60 100 5 fade q 0 0.7 0.12 norm -5
S "$TMP/complete.wav" -c 1 -C 5 "$OUT/complete.ogg"
fi

if want win; then
# win: a C major arpeggio up to the octave (80 ms apart), then the full chord held with a few high
# sparkles; 1.6 s, ending in a soft fade.
bell "$TMP/w1.wav" 523.25 0.5 0 -3
bell "$TMP/w2.wav" 659.26 0.5 0.08 -3
bell "$TMP/w3.wav" 783.99 0.5 0.16 -3
bell "$TMP/w4.wav" 1046.50 1.3 0.24 -1
bell "$TMP/w5.wav" 523.25 1.3 0.26 -7
bell "$TMP/w6.wav" 659.26 1.3 0.26 -8
bell "$TMP/w7.wav" 783.99 1.3 0.26 -8
bell "$TMP/w8.wav" 2093.0 0.25 0.45 -16
bell "$TMP/w9.wav" 2637.0 0.25 0.6 -17
bell "$TMP/w10.wav" 3136.0 0.25 0.75 -18
S -m "$TMP"/w{1,2,3,4,5,6,7,8,9,10}.wav "$TMP/win.wav" trim 0 1.6 \
  reverb 30 50 70 100 8 fade q 0 1.6 0.5 norm -4
S "$TMP/win.wav" -c 1 -C 5 "$OUT/win.ogg"
fi

if want background; then

# background: eight bars at 96 beats a minute over Cmaj7 - Am7 - Fmaj7 - G6, twice: a plucked
# eighth-note arpeggio, a soft sine pad per bar and a bass note on each bar.
BAR=2.5      # seconds: four beats
EIGHTH=0.3125
CHORDS=(
  "C4 G4 E5 B4 C5 G4 E5 G4|C3|C4 E4 G4 B4"
  "A3 E4 C5 G4 A4 E4 C5 E4|A2|A3 C4 E4 G4"
  "F3 C4 A4 E4 F4 C4 A4 C4|F2|F3 A3 C4 E4"
  "G3 D4 B4 E4 G4 D4 B4 D4|G2|G3 B3 D4 E4"
)
bars=()
n=0
for round in 1 2; do
  for chord in "${CHORDS[@]}"; do
    IFS='|' read -r arp bass pad <<<"$chord"
    notes=()
    i=0
    for note in $arp; do
      # The second round lifts the last two notes an octave for a little movement.
      if [ "$round" = 2 ] && [ $i -ge 6 ]; then note="${note%?}$(( ${note: -1} + 1 ))"; fi
      S -n -r $RATE -c 1 "$TMP/n_${n}_$i.wav" synth $EIGHTH pluck "$note" fade q 0.003 $EIGHTH 0.08
      notes+=("$TMP/n_${n}_$i.wav")
      i=$((i + 1))
    done
    S "${notes[@]}" "$TMP/arp_$n.wav"
    padv=()
    for p in $pad; do padv+=(sine "$p"); done
    S -n -r $RATE -c 4 "$TMP/pad4_$n.wav" synth $BAR "${padv[@]}" tremolo 0.8 15
    S "$TMP/pad4_$n.wav" -c 1 "$TMP/pad_$n.wav" remix - fade h 0.5 $BAR 0.7 gain -17
    S -n -r $RATE -c 1 "$TMP/bass_$n.wav" synth $BAR pluck "$bass" fade q 0.005 $BAR 1.6 gain -4
    S -m -v 1 "$TMP/arp_$n.wav" -v 1 "$TMP/pad_$n.wav" -v 1 "$TMP/bass_$n.wav" "$TMP/bar_$n.wav"
    bars+=("$TMP/bar_$n.wav")
    n=$((n + 1))
  done
done
S "${bars[@]}" "$TMP/music_mono.wav"
# A touch of room and a slightly wider image; the loop ends where it began (quietly on the chord).
S "$TMP/music_mono.wav" -c 2 "$TMP/music.wav" remix 1 1 lowpass 4200 lowpass 4200 treble -3 reverb 35 50 70 100 8 \
  trim 0 20 fade q 0.02 20 0.25 norm -3
S "$TMP/music.wav" -C 4 "$OUT/background.ogg"
fi

for f in "${WANT[@]}"; do
  printf '%-11s ' "$f"; soxi -D "$OUT/$f.ogg"
done
