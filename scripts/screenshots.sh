#!/usr/bin/env bash
# Takes the README's and the AppStream file's three pictures of the game (the menu, a
# piece being cut, the shop) from one headless scripted run with a fixed frame step and
# seed, so that they come out the same on every run and are simply taken again whenever
# the look changes:
#
#   bash scripts/screenshots.sh [FOLDER]      (default build/screenshots)
#
# It builds the game and its data in build/ first (the packages' needs installed).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
out=$(realpath -m "${1:-$top/build/screenshots}")
mkdir -p "$out"

if [ ! -f build/CMakeCache.txt ]; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build build -j "$(nproc)" --target karvelon karvelon_data

script=$(mktemp)
home=$(mktemp -d) # a home of its own: no settings of the player's are read or written
trap 'rm -rf "$script" "$home"' EXIT
# The menu as it settles; Start, and the briefing's continue button; the motor started,
# the chisel pressed on the wood and drawn along it; then the shop from play's button.
cat >"$script" <<SCRIPT
30 screenshot $out/menu.png
32 down left 866 508
33 up left 866 508
35 down left 864 738
36 up left 864 738
90 key Space
129 motion 370 384
131 down left 370 384
140 motion 410 384 left
150 motion 450 384 left
160 motion 490 384 left
170 motion 530 384 left
171 screenshot $out/play.png
172 up left 530 384
174 key Space
180 down left 950 730
181 up left 950 730
240 screenshot $out/shop.png
241 close
SCRIPT
SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy KARVELON_FIXED_DT=0.05 KARVELON_SEED=1 \
  KARVELON_HIGHSCORE_SERVER=127.0.0.1:1 KARVELON_DATA="$top/build/data" \
  KARVELON_SCRIPT="$script" HOME="$home" build/src/app/karvelon -window >/dev/null
for shot in menu play shop; do
  [ -s "$out/$shot.png" ] || { echo "ERROR: no $shot.png was taken" >&2; exit 1; }
done
echo "Screenshots in $out: menu.png play.png shop.png"
