# Retakes the consent dialogue screenshots over the main menu, landscape and portrait,
# with the offscreen driver: the sample backend's region service places the player in
# the EEA, so the menu's start of the mediation layer brings the dialogue up.
#   PERFECT_SPOT=build/release/perfect-spot bash docs/screenshots/consent/take.sh
set -e
cd "$(dirname "$0")/../../.."
bin=${PERFECT_SPOT:-build/release/perfect-spot}
backend=${PERFECT_SPOT_DEVBACKEND:-build/release/tools/devbackend/perfect-spot-devbackend}
log=$(mktemp)
"$backend" --port 0 --fault '/getconfig/pubvendors:body={"is_request_in_eea_or_unknown":true}' >"$log" 2>&1 &
pid=$!
trap 'kill $pid; rm -f "$log"' EXIT
until grep -q listening "$log"; do sleep 0.1; done
url=$(sed -n 's/.*listening on \(http[^ ]*\).*/\1/p' "$log")
shot() { # name orientation
  d=$(mktemp -d)
  SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy PERFECT_SPOT_LOOPBACK_ONLY=1 "$bin" --scene GamePlay --strict \
    --data-dir "$d" --region "$url" --backend "$url" --set "OVLSettings.ProjectOrientation=$2" \
    --frames 121 --screenshot "120:docs/screenshots/$1.png" | grep -E 'Screenshot|ran'; rm -rf "$d"; }
shot consent_landscape Landscape
shot consent_portrait Portrait
