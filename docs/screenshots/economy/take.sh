# Retakes the character selection and store screenshots with the offscreen driver:
# each run starts the gameplay scene on a save with coins and gems and replays taps.
#   PERFECT_SPOT=build/release/perfect-spot bash docs/screenshots/economy/take.sh
set -e
cd "$(dirname "$0")/../../.."
bin=${PERFECT_SPOT:-build/release/perfect-spot}
shot() { # name script frame
  d=$(mktemp -d); cp docs/screenshots/economy/save.json "$d/SavedGame.json"
  SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$bin" --scene GamePlay --strict --offline \
    --data-dir "$d" --script "docs/screenshots/economy/$2.json" --frames $(($3 + 1)) \
    --screenshot "$3:docs/screenshots/$1.png" | grep -E 'Screenshot|ran'; rm -rf "$d"; }
shot character_selection selection 270
shot store store 150
shot store_confirm store_confirm 210
shot gameplay_character play 840
