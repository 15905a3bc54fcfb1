#!/usr/bin/env bash
# Synthesises the game's sounds with sox and writes them to assets/sounds/ (committed with this
# script, so a build needs no sox): "tap" (a soft wooden tap), "flip" (a paper flick) and
# "background" (a calm 20-second music-box loop for the painting screen).
#   tools/sounds/make-sounds.sh [OUT_DIR]
set -euo pipefail

OUT=${1:-"$(cd "$(dirname "$0")/../.." && pwd)/assets/sounds"}
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
mkdir -p "$OUT"
RATE=44100
S() { sox -V1 "$@"; }

# tap: two short partials falling in pitch and a breath of noise, a 2 ms attack and a fast
# (logarithmic) decay; 100 ms in all.
S -n -r $RATE -c 1 "$TMP/tap_a.wav" synth 0.1 sine 1100-640 fade l 0.002 0.1 0.098
S -n -r $RATE -c 1 "$TMP/tap_b.wav" synth 0.1 sine 2350-1500 fade l 0.001 0.1 0.099 gain -11
S -n -r $RATE -c 1 "$TMP/tap_c.wav" synth 0.1 pinknoise fade l 0.0005 0.1 0.0995 sinc 2000-6000 gain -26
S -m "$TMP/tap_a.wav" "$TMP/tap_b.wav" "$TMP/tap_c.wav" "$TMP/tap.wav" fade q 0 0.1 0.02 norm -6
S "$TMP/tap.wav" -C 5 "$OUT/tap.ogg"

# flip: band-passed noise that swells and falls like a card turned over, with a faint rising
# tone underneath; 180 ms.
S -n -r $RATE -c 1 "$TMP/flip_n.wav" synth 0.18 pinknoise fade h 0.05 0.18 0.12 sinc 700-4200 gain -4
S -n -r $RATE -c 1 "$TMP/flip_t.wav" synth 0.18 sine 380-760 fade h 0.04 0.18 0.13 gain -20
S -m "$TMP/flip_n.wav" "$TMP/flip_t.wav" "$TMP/flip.wav" fade q 0 0.18 0.04 norm -8
S "$TMP/flip.wav" -C 5 "$OUT/flip.ogg"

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

for f in tap flip background; do
  printf '%-11s ' "$f"; soxi -D "$OUT/$f.ogg"
done
