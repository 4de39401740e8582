#!/usr/bin/env bash
# Writes the sample backend's house-ad creatives into OUT/ads/<project>/: per promoted
# game an icon, two interstitial images (portrait and landscape), a short video and
# an interstitial video, made with ImageMagick and ffmpeg. Reruns give the same
# bytes: no timestamps or metadata are written and the encoders run single-threaded
# in bit-exact mode. Files stay small (each under 64 KiB) but look like the game.
# Usage: tools/devbackend/make_creatives.sh [OUT]   (OUT default: tools/devbackend/fixtures)
set -euo pipefail
out="${1:-$(cd "$(dirname "$0")" && pwd)/fixtures}/ads"
font=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
export MAGICK_THREAD_LIMIT=1 OMP_NUM_THREADS=1
# PNGs without time chunks; the same for every image written below.
png_opts=(-define png:exclude-chunks=date,time -define png:compression-level=9 +set date:create +set date:modify)

# icon OUT COLOUR LABEL: a 256x256 rounded tile with a two-letter label and a ring.
icon() {
  convert -size 256x256 xc:none -fill "$2" -draw "roundrectangle 0,0 255,255 48,48" \
    -fill none -stroke white -strokewidth 10 -draw "circle 128,128 128,36" -stroke none \
    -font "$font" -pointsize 92 -fill white -gravity center -annotate +0+0 "$3" \
    -strip -depth 8 "${png_opts[@]}" "PNG32:$1"
}
# card OUT WxH TOP BOTTOM TITLE LINE FORMAT: a gradient card with the game's name,
# a line of text and a "Play now" button. FORMAT: jpg (quality 60) or png (48 colours).
card() {
  local size=$2 w=${2%x*} h=${2#*x}
  local title=$((w < h ? 76 : 84)) bw=$((w * 2 / 5)) bh=$((h / 11))
  local bx=$(((w - bw) / 2)) by=$((h * 3 / 4))
  local args=(-size "$size" "gradient:$3-$4"
    -fill "#ffffff30" -draw "circle $((w / 5)),$((h / 5)) $((w / 5)),$((h / 5 + h / 8))"
    -fill "#00000030" -draw "circle $((w * 4 / 5)),$((h * 3 / 5)) $((w * 4 / 5)),$((h * 3 / 5 + h / 6))"
    -fill white -draw "roundrectangle $bx,$by $((bx + bw)),$((by + bh)) 24,24"
    -font "$font" -gravity north -pointsize "$title" -annotate "+0+$((h / 3))" "$5"
    -pointsize 34 -annotate "+0+$((h / 3 + title + 30))" "$6"
    -fill "$4" -pointsize 40 -gravity center -annotate "+0+$((by + bh / 2 - h / 2))" "Play now"
    -strip -depth 8)
  if [[ $7 == png ]]; then
    convert "${args[@]}" -dither None -colors 48 "${png_opts[@]}" "PNG8:$1"
  else
    convert "${args[@]}" -sampling-factor 4:2:0 -quality 60 "JPG:$1"
  fi
}
# clip OUT COLOUR TITLE: 3 s at 12 fps, 256x144: a ball bouncing across a tinted
# floor under the game's name. WebM (VP8) or MP4 (H.264) by the name's ending.
clip() {
  local codec=(-c:v libvpx -b:v 40k -deadline good -cpu-used 4 -auto-alt-ref 0)
  [[ "$1" == *.mp4 ]] && codec=(-c:v libx264 -preset veryslow -crf 34 -pix_fmt yuv420p -movflags +faststart)
  ffmpeg -v error -y -threads 1 \
    -f lavfi -i "color=c=$2:s=256x144:r=12:d=3" \
    -f lavfi -i "color=c=white:s=24x24:r=12:d=3" \
    -filter_complex "[0]drawbox=x=0:y=112:w=256:h=32:color=black@0.35:t=fill,\
drawtext=fontfile=$font:text='$3':fontcolor=white:fontsize=20:x=(w-text_w)/2:y=14[bg];\
[bg][1]overlay=x='mod(t*96,232)':y='88-abs(sin(t*4))*60':shortest=1,format=yuv420p" \
    -an -threads 1 "${codec[@]}" -fflags +bitexact -flags:v +bitexact -map_metadata -1 "$1"
}

# game ID NAME ICON-LABEL COLOUR DARK LINE VIDEO-EXT INTVIDEO-EXT LANDSCAPE-FORMAT
game() {
  local dir="$out/$1"
  mkdir -p "$dir"
  icon "$dir/icon.png" "$4" "$3"
  card "$dir/interstitial-a.jpg" 720x1280 "$4" "$5" "$2" "$6" jpg
  card "$dir/interstitial-b.$9" 1280x720 "$4" "$5" "$2" "$6" "$9"
  clip "$dir/video.$7" "$4" "$2"
  clip "$dir/intvideo.$8" "$5" "$2"
}

rm -rf "$out"
game 12 "Tower Tumble" TT "#2f7dd1" "#0d2a4d" "Stack it high" webm webm jpg
game 40 "Garden Loop" GL "#3aa655" "#123d1e" "Grow it round" mp4 mp4 png
game 57 "Rocket Rally" RR "#d14b2f" "#4d150d" "Race the stars" webm mp4 jpg
