# Retakes the screenshots of every screen in both orientations with the offscreen
# driver, into docs/screenshots/landscape/ and docs/screenshots/portrait/ (or OUT):
#   bash docs/screenshots/screens/take.sh [OUT]
# Each run is offline with a fixed step (--fixed-step), so the frames are the same
# on any machine; taps land where the menu lays its buttons out on 1280x720 and
# 720x1280. Set PERFECT_SPOT to use another binary.
set -e
cd "$(dirname "$0")/../../.."
bin=${PERFECT_SPOT:-build/release/perfect-spot}
out=${1:-docs/screenshots}
save=docs/screenshots/economy/save.json

# tap X Y SECONDS: one script event pair, as JSON lines.
tap() { printf '{"time": %s, "type": "pointerDown", "x": %s, "y": %s},\n{"time": %s, "type": "pointerUp", "x": %s, "y": %s}' \
  "$3" "$1" "$2" "$(echo "$3 + 0.1" | bc)" "$1" "$2"; }
script() { # FILE EVENT...
  local f=$1; shift
  { echo '{"events": ['; local first=1; for e in "$@"; do [ $first = 1 ] || echo ','; first=0; echo "$e"; done; echo ']}'; } >"$f"
}

shoot() { # orientation folder name frames shot-frame [args...]
  local orientation=$1 folder=$2 name=$3 frames=$4 at=$5; shift 5
  local d; d=$(mktemp -d)
  cp "$save" "$d/SavedGame.json"
  SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$bin" --offline --fixed-step --seed 7 --strict \
    --data-dir "$d" --set "OVLSettings.ProjectOrientation=$orientation" --set OVL_SplashScreen.WaitTime=0 \
    --frames "$frames" --screenshot "$at:$folder/$name.png" "$@" | grep -E '^Screenshot|ran [0-9]+ frames' || true
  rm -rf "$d"
}

ending() { # orientation folder goal name
  local d shots; d=$(mktemp -d); shots=$(mktemp -d)
  cp "$save" "$d/SavedGame.json"
  SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$bin" --offline --fixed-step --seed 7 --strict \
    --data-dir "$d" --set "OVLSettings.ProjectOrientation=$1" --scene GamePlay \
    --autoplay "$3" --autoplay-shots "$shots" | grep -E 'autoplay: (won|lost)' || true
  cp "$shots"/step-1-*.png "$2/$4.png"
  rm -rf "$d" "$shots"
}

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for orientation in Landscape Portrait; do
  folder="$out/$(echo "$orientation" | tr 'A-Z' 'a-z')"
  mkdir -p "$folder"
  # Button centres in pixels: settings, reset, store, characters, play, pause.
  if [ "$orientation" = Landscape ]; then
    settings="301 667"; reset="267 53"; store="1180 53"; characters="640 500"; play="640 387"; pause="1227 53"
  else
    settings="191 1131"; reset="233 47"; store="637 47"; characters="360 727"; play="360 613"; pause="667 53"
  fi
  script "$tmp/settings.json" "$(tap $settings 1.0)"
  script "$tmp/reset.json" "$(tap $reset 1.0)"
  script "$tmp/store.json" "$(tap $store 1.0)"
  script "$tmp/selection.json" "$(tap $characters 1.0)"
  script "$tmp/pause.json" "$(tap $play 1.0)" "$(tap $pause 7.0)"
  shoot $orientation "$folder" splash 61 60 --scene SplashScreen --set OVL_SplashScreen.WaitTime=3
  shoot $orientation "$folder" loading 151 150 --scene LoadingScreen
  shoot $orientation "$folder" main_menu 61 60 --scene GamePlay
  shoot $orientation "$folder" settings 151 150 --scene GamePlay --script "$tmp/settings.json"
  shoot $orientation "$folder" reset_confirm 151 150 --scene GamePlay --script "$tmp/reset.json"
  shoot $orientation "$folder" store 151 150 --scene GamePlay --script "$tmp/store.json"
  shoot $orientation "$folder" character_selection 201 200 --scene GamePlay --script "$tmp/selection.json"
  shoot $orientation "$folder" level_start 201 190 --scene GamePlay --autoplay win
  shoot $orientation "$folder" pause 481 480 --scene GamePlay --script "$tmp/pause.json"
  ending $orientation "$folder" win win_panel
  ending $orientation "$folder" lose loss_panel
done
