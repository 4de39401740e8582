# Retakes the house-ad screenshots, landscape and portrait, with the offscreen
# driver against the sample backend (a region outside the EEA): the icon and the
# video on the main menu, and every view of the "HouseAds" QA scene, opened by a
# scripted tap on its button with the creatives the service has cached.
#   PERFECT_SPOT=build/release/perfect-spot bash docs/screenshots/house_ads/take.sh
set -e
cd "$(dirname "$0")/../../.."
bin=${PERFECT_SPOT:-build/release/perfect-spot}
backend=${PERFECT_SPOT_DEVBACKEND:-build/release/tools/devbackend/perfect-spot-devbackend}
out=docs/screenshots/house_ads
log=$(mktemp)
"$backend" --port 0 --fault '/getconfig/pubvendors:body={"is_request_in_eea_or_unknown":false}' >"$log" 2>&1 &
pid=$!
trap 'kill $pid; rm -f "$log"' EXIT
until grep -q listening "$log"; do sleep 0.1; done
url=$(sed -n 's/.*listening on \(http[^ ]*\).*/\1/p' "$log")

# run NAME ORIENTATION FRAME [ARGS...]
run() {
  d=$(mktemp -d)
  SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy PERFECT_SPOT_LOOPBACK_ONLY=1 "$bin" --strict --data-dir "$d" \
    --region "$url" --backend "$url" --probe "$url/" --set "OVLSettings.ProjectOrientation=$2" \
    --frames $(($3 + 1)) --screenshot "$3:$out/$1.png" "${@:4}" | grep -E 'Screenshot|ran'
  rm -rf "$d"
}

# A tap on button INDEX of the QA scene at FRAME (its layout: one row of eight on
# the 1920x1080 reference in landscape, two rows of four on 1080x1920 in portrait;
# the window is two thirds of the reference).
tap() { # ORIENTATION INDEX FRAME
  python3 - "$@" <<'PY'
import json, sys
orientation, index, frame = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
if orientation == "Landscape":
    x, y = 141 + 234 * index, 68
else:
    row, col = divmod(index, 4)
    x, y = 540 - 1036 / 2 + 125 + col * 262, 30 + 42 + row * 96
x, y = round(x * 2 / 3), round(y * 2 / 3)
json.dump({"events": [{"frame": frame, "type": "pointerDown", "x": x, "y": y},
                      {"frame": frame + 2, "type": "pointerUp", "x": x, "y": y}]}, sys.stdout)
PY
}

script=$(mktemp)
for o in Landscape Portrait; do
  lower=$(echo "$o" | tr 'A-Z' 'a-z')
  run "menu_icon_video_$lower" "$o" 600 --scene GamePlay
  # index: frame of the shot after the tap at frame 300
  for view in 0:icon:330 1:banner:330 2:interstitial:450 3:interstitial_video:380 3:interstitial_video_end:700 4:native:330 5:native_video:400 6:video:360; do
    IFS=: read -r index name frame <<<"$view"
    tap "$o" "$index" 300 >"$script"
    run "${name}_$lower" "$o" "$frame" --scene HouseAds --script "$script"
  done
done
rm -f "$script"
