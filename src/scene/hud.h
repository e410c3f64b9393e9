#pragma once

#include "graphics/label.h"
#include "graphics/texture.h"
#include "turning/tools.h"

#include <iterator>

// The selected tool's name, drawn at the top of the play screen.
extern Label tool_name_label;

struct SimulationState;

// Renders the selected tool's name into tool_name_label, each time the tool in hand
// changes.
void render_tool_name(const SimulationState& sim);

// Draws the play overlay at the current 2-D projection: the motor and shop buttons, the
// owned tools with their keys, the tool name and heat bar, the time left, the piece score,
// the money and, while the player is asked, the quit question. Expects lighting, depth
// testing and blending off and leaves them so.
void draw_hud(const SimulationState& sim, bool asking_to_leave = false);

// The HUD's pictures and slot numbers, loaded on its first frame. Tests reset it by
// assigning a fresh one.
struct HudState {
    Sprite start_button;
    Sprite stop_button;
    Sprite shop_button;
    Sprite quit_question; // "endgame.png"
    Sprite tool_icons[std::size(tool_icon_files)];
    Label slot_labels[slot_count]; // the key that selects each slot
};
extern HudState hud;
