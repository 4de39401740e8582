#!/usr/bin/env bash
# Retakes the five levels' screenshots, at their start (frame 120) and in mid-play
# (frame 450, a few placements in), with the autoplay bot winning each level.
# Usage: bash docs/screenshots/levels/take.sh [OUT_DIR] [BINARY]
# (defaults: docs/screenshots/levels and build/release/perfect-spot)
set -euo pipefail
cd "$(dirname "$0")/../../.."
out="${1:-docs/screenshots/levels}"
bin="${2:-build/release/perfect-spot}"
mkdir -p "$out"
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
for n in 0 1 2 3 4; do
  rm -rf "$data/game"
  SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$bin" --offline --data-dir "$data/game" --scene GamePlay \
    --level "$n" --autoplay win --frames 460 --screenshot "120:$out/level$((n + 1))_start.png" \
    --screenshot "450:$out/level$((n + 1))_play.png" >"$data/log" 2>&1 || { cat "$data/log" >&2; exit 1; }
done
echo "screenshots written to $out"
