#!/usr/bin/env bash
# Writes the sample backend's creative files (icons, interstitial images, short
# videos of the two promoted projects) into OUT/ads/<project>/ with ImageMagick
# and ffmpeg. Kept tiny: they only have to decode and be recognisable on screen.
# Usage: tools/devbackend/make_creatives.sh [OUT]   (OUT default: tools/devbackend/fixtures)
set -euo pipefail
out="${1:-$(cd "$(dirname "$0")" && pwd)/fixtures}/ads"
font=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
mkdir -p "$out/12" "$out/40"

# icon OUT BACKGROUND LABEL: a 128x128 rounded tile with a two-letter label.
icon() {
  convert -size 128x128 xc:none -fill "$2" -draw "roundrectangle 0,0 127,127 24,24" \
    -font "$font" -pointsize 52 -fill white -gravity center -annotate +0+0 "$3" \
    -strip -depth 8 -define png:compression-level=9 "PNG32:$1"
}
# card OUT TOP BOTTOM TITLE [QUALITY]: a 640x360 gradient card with the game's name.
card() {
  convert -size 640x360 "gradient:$2-$3" -font "$font" -pointsize 48 -fill white \
    -gravity center -annotate +0-20 "$4" -pointsize 24 -annotate +0+40 "Play now" \
    -strip -depth 8 -quality "${5:-70}" "$1"
}
# clip OUT COLOUR: 1.5 s of a moving test pattern tinted with COLOUR, 160x90, 10 fps.
clip() {
  local codec=(-c:v libvpx -b:v 60k -auto-alt-ref 0)
  [[ "$1" == *.mp4 ]] && codec=(-c:v libx264 -preset veryslow -crf 32 -pix_fmt yuv420p -movflags +faststart)
  ffmpeg -v error -y -f lavfi -i "testsrc2=size=160x90:rate=10:duration=1.5" \
    -vf "colorbalance=bm=$2" -an "${codec[@]}" -map_metadata -1 "$1"
}

icon "$out/12/icon.png" "#2f7dd1" "TT"
card "$out/12/interstitial.jpg" "#2f7dd1" "#0d2a4d" "Tower Tumble"
clip "$out/12/video.webm" 0.4
clip "$out/12/intvideo.webm" -0.4

icon "$out/40/icon.png" "#3aa655" "GL"
card "PNG24:$out/40/interstitial-a.png" "#3aa655" "#123d1e" "Garden Loop" 95
card "$out/40/interstitial-b.jpg" "#d18a2f" "#4d2a0d" "Garden Loop" 70
clip "$out/40/video.mp4" 0.4
clip "$out/40/intvideo.mp4" -0.4
