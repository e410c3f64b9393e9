#include "scene/hud.h"

Label tool_name_label;
void render_tool_name() {}
void draw_hud() {}
