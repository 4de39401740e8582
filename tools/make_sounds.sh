#!/usr/bin/env bash
# Generates the game's sound effects (16-bit WAV) and its two music loops (OGG)
# into OUT/Sounds with sox (OUT: the first argument, default the repository's
# resources/). Deterministic (-R), so reruns give the same files.
# Usage: tools/make_sounds.sh [OUT]
set -euo pipefail
root="${1:-$(cd "$(dirname "$0")/.." && pwd)/resources}"
mkdir -p "$root/Sounds"
out="$(cd "$root/Sounds" && pwd)"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
S="sox -R"
fx() { $S -n -r 44100 -c 2 -b 16 "$out/$1.wav" "${@:2}"; }

# Effects: short tones with quick fades, so they never click.
fx ButtonPress      synth 0.06 sine 1100 fade q 0.002 0.06 0.04 gain -6
fx CountDown        synth 0.25 sine 880 fade q 0.005 0.25 0.15 gain -4
fx PositionCorrect  synth 0.30 sine 660:1320 fade q 0.005 0.30 0.12 gain -4
fx PositionFalse    synth 0.35 square 180:110 fade q 0.005 0.35 0.15 gain -12
fx ItemPurchase     synth 0.40 sine 1318.5 sine 1760 fade q 0.005 0.40 0.25 gain -8
# Jingles: a few notes joined end to end.
note() { $S -n -r 44100 -c 2 -b 16 "$tmp/$1.wav" synth "$2" "${3:-sine}" "$4" fade q 0.005 "$2" 0.08 gain -6; }
note c5 0.15 sine 523.25; note e5 0.15 sine 659.25; note g5 0.15 sine 783.99; note c6 0.45 sine 1046.5
$S "$tmp/c5.wav" "$tmp/e5.wav" "$tmp/g5.wav" "$tmp/c6.wav" "$out/LevelComplete.wav"
note g4 0.2 triangle 392; note fs4 0.2 triangle 369.99; note f4 0.2 triangle 349.23; note e4 0.6 triangle 329.63
$S "$tmp/g4.wav" "$tmp/fs4.wav" "$tmp/f4.wav" "$tmp/e4.wav" "$out/LevelFailed.wav"
note s1 0.12 sine 392; note s2 0.12 sine 587.33; note s3 0.6 sine 783.99
$S "$tmp/s1.wav" "$tmp/s2.wav" "$tmp/s3.wav" "$out/Splash.wav"

# Music loops: a chord progression, one bar per chord, 8 seconds each, so the
# loop point falls on a bar line.
chord() {  # file seconds wave f1 f2 f3
  $S -n -r 44100 -c 2 -b 16 "$tmp/$1.wav" synth "$2" "$3" "$4" "$3" "$5" "$3" "$6" \
    remix - fade q 0.02 "$2" 0.2 gain -14 channels 2
}
chord m1 2 sine 261.63 329.63 392.00
chord m2 2 sine 220.00 261.63 329.63
chord m3 2 sine 174.61 220.00 261.63
chord m4 2 sine 196.00 246.94 293.66
$S "$tmp/m1.wav" "$tmp/m2.wav" "$tmp/m3.wav" "$tmp/m4.wav" -C 3 "$out/MenuMusic.ogg"
chord g1 1 triangle 329.63 415.30 493.88
chord g2 1 triangle 277.18 329.63 415.30
chord g3 1 triangle 220.00 277.18 329.63
chord g4 1 triangle 246.94 311.13 369.99
$S "$tmp/g1.wav" "$tmp/g2.wav" "$tmp/g3.wav" "$tmp/g4.wav" "$tmp/g1.wav" "$tmp/g2.wav" "$tmp/g3.wav" \
  "$tmp/g4.wav" -C 3 "$out/GamePlayMusic.ogg"
echo "sounds written to $out"
