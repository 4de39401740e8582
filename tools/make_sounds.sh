#!/usr/bin/env bash
# Generates the game's sound effects (16-bit WAV) and its two music loops (OGG)
# into OUT/Sounds with sox (OUT: the first argument, default the repository's
# resources/). Deterministic (-R), so reruns give the same files.
# Usage: tools/make_sounds.sh [OUT]
#
# Sections: helpers (voices, notes, sequences) | effects | jingles | music.
# Every note is a short-attack, long-release envelope over a sine with a little
# of its octave, so nothing is harsh; reverb gives the room.
set -euo pipefail
root="${1:-$(cd "$(dirname "$0")/.." && pwd)/resources}"
mkdir -p "$root/Sounds"
out="$(cd "$root/Sounds" && pwd)"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
S="sox -R"
RATE=44100
raw() { $S -n -r $RATE -c 1 -b 16 "$@"; }   # a mono work file from synth
stereo() { $S "$1" -r $RATE -c 2 -b 16 "$2" "${@:3}"; }

# ---- helpers -------------------------------------------------------------------

# freq NAME: the frequency of a note name such as C4, Fs5, Bb3 (A4 = 440 Hz).
freq() {
  awk -v n="$1" 'BEGIN {
    split("C D E F G A B", names, " "); split("0 2 4 5 7 9 11", steps, " ")
    letter = substr(n, 1, 1); rest = substr(n, 2); semi = 0
    for (i = 1; i <= 7; i++) if (names[i] == letter) semi = steps[i]
    if (substr(rest, 1, 1) == "s") { semi++; rest = substr(rest, 2) }
    else if (substr(rest, 1, 1) == "b") { semi--; rest = substr(rest, 2) }
    midi = (rest + 1) * 12 + semi
    printf "%.3f", 440 * 2 ^ ((midi - 69) / 12) }'
}

# Voices: VOICE FILE SECONDS FREQ. Each ends silent, so notes join without clicks.
bell() {    # mallet: fast attack, decay over the whole note
  raw "$1" synth "$2" sine "$3" sine "$(awk -v f="$3" 'BEGIN{print f*2}')" \
    sine "$(awk -v f="$3" 'BEGIN{print f*3}')" remix 1v0.62,2v0.22,3v0.06 \
    fade l 0.006 "$2" "$(awk -v d="$2" 'BEGIN{print d-0.006}')"
}
pluck() {   # bass: a rounder, shorter decay
  raw "$1" synth "$2" sine "$3" sine "$(awk -v f="$3" 'BEGIN{print f*2}')" remix 1v0.75,2v0.18 \
    fade l 0.01 "$2" "$(awk -v d="$2" 'BEGIN{print d*0.9}')"
}
pad() {     # chords: slow swell and release
  raw "$1" synth "$2" sine "$3" triangle "$3" remix 1v0.55,2v0.12 \
    fade q "$(awk -v d="$2" 'BEGIN{print d*0.25}')" "$2" "$(awk -v d="$2" 'BEGIN{print d*0.45}')"
}

# note VOICE SECONDS NAME -> prints the file of that note (R: a rest), made once.
note() {
  local f="$tmp/$1_$3_$2.wav"
  if [ ! -f "$f" ]; then
    if [ "$3" = R ]; then raw "$f" trim 0 "$2"; else "$1" "$f" "$2" "$(freq "$3")"; fi
  fi
  echo "$f"
}

# seq OUT VOICE BEAT "NAME:BEATS ..." : the notes end to end, each BEATS long.
seq() {
  local out_file="$1" voice="$2" beat="$3" files=() n name beats
  for n in $4; do
    name="${n%%:*}"; beats="${n##*:}"
    files+=("$(note "$voice" "$(awk -v b="$beats" -v s="$beat" 'BEGIN{printf "%.4f", b*s}')" "$name")")
  done
  $S "${files[@]}" "$out_file"
}

# chordseq OUT BEAT BEATS "C4,E4,G4 A3,C4,E4 ..." : one pad chord per entry.
chordseq() {
  local out_file="$1" len parts=() c i=0 notes
  len="$(awk -v b="$3" -v s="$2" 'BEGIN{printf "%.4f", b*s}')"
  for c in $4; do
    IFS=, read -ra notes <<<"$c"
    local voices=()
    for n in "${notes[@]}"; do voices+=("$(note pad "$len" "$n")"); done
    $S -m "${voices[@]}" "$tmp/chord_$i.wav"
    parts+=("$tmp/chord_$i.wav")
    i=$((i + 1))
  done
  $S "${parts[@]}" "$out_file"
}

# finish IN OUT PEAK_DB [EFFECT...]: stereo, a little room, peaks at PEAK_DB.
# The reverb's tail gets a quarter second of its own.
finish() { $S "$1" -r $RATE -c 2 -b 16 "$2" "${@:4}" gain -n -8 pad 0 0.25 reverb 30 50 60 100 0 gain -n "$3"; }

# ---- effects -------------------------------------------------------------------

# A click that is felt more than heard.
raw "$tmp/button.wav" synth 0.07 sine 1250 sine 2500 remix 1v0.8,2v0.2 fade l 0.002 0.07 0.066
finish "$tmp/button.wav" "$out/ButtonPress.wav" -10
# Count-down: a soft bell.
bell "$tmp/count.wav" 0.35 "$(freq A5)"
finish "$tmp/count.wav" "$out/CountDown.wav" -6
# Placement: a bubble pop (a quick upward glide) with a sparkle a fifth above.
raw "$tmp/pop.wav" synth 0.09 sine 380:980 fade l 0.003 0.09 0.085
bell "$tmp/sparkle.wav" 0.28 "$(freq E6)"
$S "$tmp/sparkle.wav" "$tmp/sparkle_late.wav" pad 0.05 0
$S -m -v 0.7 "$tmp/pop.wav" -v 0.3 "$tmp/sparkle_late.wav" "$tmp/correct.wav"
finish "$tmp/correct.wav" "$out/PositionCorrect.wav" -4 lowpass 6000
# Refusal: a soft low thud, a falling sine with a little filtered noise for body.
raw "$tmp/thud_tone.wav" synth 0.22 sine 150:70 fade l 0.004 0.22 0.2
raw "$tmp/thud_noise.wav" synth 0.08 brownnoise fade l 0.002 0.08 0.075 lowpass 400 gain -8
$S -m -v 0.7 "$tmp/thud_tone.wav" -v 0.3 "$tmp/thud_noise.wav" "$tmp/thud.wav"
finish "$tmp/thud.wav" "$out/PositionFalse.wav" -5 lowpass 900
# A purchase: the two-note coin chime.
seq "$tmp/coin.wav" bell 0.09 "B5:1 E6:5"
finish "$tmp/coin.wav" "$out/ItemPurchase.wav" -6

# ---- jingles -------------------------------------------------------------------

# The win: a rising phrase over its chords, ending on a held major chord.
seq "$tmp/win_melody.wav" bell 0.14 "C5:1 E5:1 G5:1 C6:2 A5:1 B5:1 C6:6"
chordseq "$tmp/win_chords.wav" 0.14 "5 3 5" "C4,E4,G4 F4,A4,C5 C4,E4,G4,C5"
pluck "$tmp/win_bass.wav" 1.82 "$(freq C3)"
$S -m -v 0.45 "$tmp/win_melody.wav" -v 0.3 "$tmp/win_chords.wav" -v 0.25 "$tmp/win_bass.wav" "$tmp/win.wav"
finish "$tmp/win.wav" "$out/LevelComplete.wav" -3
# The loss: a gentle falling minor phrase, not a buzzer.
seq "$tmp/fail_melody.wav" bell 0.2 "G4:1 Eb4:1 D4:1 C4:4"
chordseq "$tmp/fail_chords.wav" 0.2 "3 4" "C4,Eb4,G4 Ab3,C4,Eb4"
$S -m -v 0.6 "$tmp/fail_melody.wav" -v 0.4 "$tmp/fail_chords.wav" "$tmp/fail.wav"
finish "$tmp/fail.wav" "$out/LevelFailed.wav" -5 lowpass 3000
# Splash: three chimes opening on a chord.
seq "$tmp/splash_melody.wav" bell 0.16 "G4:1 D5:1 G5:6"
chordseq "$tmp/splash_chords.wav" 0.16 "8" "G3,B3,D4,G4"
$S -m -v 0.6 "$tmp/splash_melody.wav" -v 0.4 "$tmp/splash_chords.wav" "$tmp/splash.wav"
finish "$tmp/splash.wav" "$out/Splash.wav" -4

# ---- music ---------------------------------------------------------------------
# Each loop: 16 bars of 4 beats, melody (bell), chords (pad) and bass (pluck),
# mixed and lightly reverberated. The loop ends on a bar line and fades for the
# last tenth of a second so the jump back to the start does not click.

# song NAME BEAT MELODY CHORDS BASS -> OUT/NAME.ogg
song() {
  seq "$tmp/$1_melody.wav" bell "$2" "$3"
  chordseq "$tmp/$1_chords.wav" "$2" 4 "$4"
  seq "$tmp/$1_bass.wav" pluck "$2" "$5"
  $S -m -v 0.42 "$tmp/$1_melody.wav" -v 0.28 "$tmp/$1_chords.wav" -v 0.3 "$tmp/$1_bass.wav" "$tmp/$1_mix.wav"
  local length
  length="$(soxi -D "$tmp/$1_melody.wav")"
  $S "$tmp/$1_mix.wav" -r $RATE -c 2 "$tmp/$1_room.wav" gain -n -8 reverb 25 50 50 100 0 gain -n -4
  $S "$tmp/$1_room.wav" -C 1 "$out/$1.ogg" trim 0 "$length" fade t 0 "$length" 0.1
}

# Menu: relaxed, 90 beats a minute (42.7 s), C - Am - F - G.
menu_a="E5:1 G5:1 C6:1 G5:1 A5:2 G5:1 E5:1 F5:1 A5:1 C6:1 A5:1 G5:3 R:1"
menu_b="E5:1 D5:1 C5:1 E5:1 A4:2 C5:2 F5:1 E5:1 D5:1 C5:1 D5:3 R:1"
menu_c="G5:1 E5:1 G5:1 A5:1 C6:2 A5:2 F5:1 A5:1 G5:1 F5:1 E5:2 D5:2"
menu_d="C5:1 E5:1 G5:1 E5:1 A5:2 G5:2 F5:1 E5:1 D5:1 B4:1 C5:4"
menu_chords="C4,E4,G4 A3,C4,E4 F3,A3,C4 G3,B3,D4"
menu_bass="C3:2 G3:2 A2:2 E3:2 F2:2 C3:2 G2:2 D3:2"
song MenuMusic 0.6667 "$menu_a $menu_b $menu_c $menu_d" \
  "$menu_chords $menu_chords $menu_chords $menu_chords" "$menu_bass $menu_bass $menu_bass $menu_bass"

# Gameplay: brighter and a little quicker, 112 beats a minute (34.3 s),
# F - C - Dm - Bb, the melody moving in eighths, its second half ending home.
play_a="A5:0.5 C6:0.5 A5:0.5 G5:0.5 F5:1 C5:1 G5:0.5 A5:0.5 G5:0.5 E5:0.5 C5:2"
play_b="D5:0.5 F5:0.5 A5:0.5 F5:0.5 D5:1 A4:1 Bb4:0.5 D5:0.5 F5:0.5 D5:0.5 C5:2"
play_c="F5:0.5 G5:0.5 A5:0.5 C6:0.5 D6:1 C6:1 G5:0.5 A5:0.5 Bb5:0.5 A5:0.5 G5:2"
play_d="A5:0.5 G5:0.5 F5:0.5 D5:0.5 F5:1 A5:1 Bb5:0.5 A5:0.5 G5:0.5 E5:0.5 F5:2"
play_chords="F3,A3,C4 C4,E4,G4 D4,F4,A4 Bb3,D4,F4"
play_bass="F2:1 C3:1 F2:1 C3:1 C3:1 G3:1 C3:1 G3:1 D3:1 A3:1 D3:1 A3:1 Bb2:1 F3:1 Bb2:1 F3:1"
play_e="A5:0.5 G5:0.5 F5:0.5 E5:0.5 D5:1 C5:1 F5:4"
song GamePlayMusic 0.5357 "$play_a $play_b $play_c $play_d $play_a $play_b $play_c $play_e" \
  "$play_chords $play_chords $play_chords $play_chords" "$play_bass $play_bass $play_bass $play_bass"
echo "sounds written to $out"
