#!/usr/bin/env bash
# Screenshots of fixed frames of the scripted first level, to compare the drawing before and
# after a change to it (with frame_diff): the chisel cutting, the chips in the air after it
# lifts, the shop, and the walk through the room, near the lathe and from its far side.
#
#   bash bench/frame_shots.sh BUILD_DIR OUT_DIR
#
# BUILD_DIR holds the game (src/app/karvelon) and its data (data/); both are built already.
set -euo pipefail
build=$(realpath "$1")
out=$(realpath -m "$2")
mkdir -p "$out"
home=$(mktemp -d)
cut=$(mktemp)
walk=$(mktemp)
trap 'rm -rf "$home" "$cut" "$walk"' EXIT

# Start, the briefing's continue button, the motor, the chisel drawn along the wood, the
# chips flying after it lifts, the shop from play's button.
cat >"$cut" <<SCRIPT
32 down left 866 508
33 up left 866 508
35 down left 864 738
36 up left 864 738
90 key Space
129 motion 370 384
131 down left 370 384
140 motion 410 384 left
150 motion 450 384 left
155 screenshot $out/cutting-155.png
160 motion 490 384 left
170 motion 530 384 left
171 screenshot $out/cutting-171.png
172 up left 530 384
174 screenshot $out/chips-174.png
174 key Space
178 screenshot $out/chips-178.png
180 down left 950 730
181 up left 950 730
240 screenshot $out/shop-240.png
241 close
SCRIPT

# Start, continue, then S starts the walk: backing far away from the lathe, then turning.
cat >"$walk" <<SCRIPT
32 down left 866 508
33 up left 866 508
35 down left 864 738
36 up left 864 738
80 keydown S
100 screenshot $out/walk-100.png
130 screenshot $out/walk-130.png
150 keyup S
152 motion 400 384
154 motion 200 350
170 screenshot $out/walk-170.png
171 close
SCRIPT

for script in "$cut" "$walk"; do
  SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy KARVELON_FIXED_DT=0.05 KARVELON_SEED=1 \
    KARVELON_HIGHSCORE_SERVER=127.0.0.1:1 KARVELON_DATA="$build/data" \
    KARVELON_SCRIPT="$script" HOME="$home" "$build/src/app/karvelon" -window >/dev/null
done
ls "$out"
