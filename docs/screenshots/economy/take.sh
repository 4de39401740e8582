# Retakes the economy screenshots with the release binary and the offscreen driver (run from anywhere).
set -e
cd /work/main
shot() { # name script frame
  d=$(mktemp -d); cp docs/screenshots/economy/save.json $d/SavedGame.json
  SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy build/economy-release/perfect-spot --scene GamePlay --strict \
    --data-dir $d --script docs/screenshots/economy/$2.json --frames $(($3+1)) \
    --screenshot $3:docs/screenshots/$1.png 2>&1 | grep -E 'Screenshot|ran' ; rm -rf $d; }
shot character_selection selection 270
shot store store 150
shot store_confirm store_confirm 210
shot gameplay_character play 840
