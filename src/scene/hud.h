#pragma once

#include "graphics/label.h"

// The selected tool's name, drawn at the top of the play screen.
extern Label tool_name_label;

// Renders the selected tool's name into tool_name_label. The game installs it as the
// simulation's tool-changed hook.
void render_tool_name();

// Draws the play overlay at the current 2-D projection: the motor and shop buttons, the
// owned tools with their keys, the tool name and heat bar, the time left, the piece score,
// the money and the quit question. Expects lighting, depth testing and blending off and
// leaves them so.
void draw_hud();
