#include "scene/hud.h"

#include "base/format.h"
#include "graphics/draw.h"
#include "graphics/gl_scope.h"
#include "platform/frame_clock.h"
#include "platform/window.h"
#include "scene/hud_layout.h"
#include "turning/play_state.h"
#include "turning/progress.h"
#include "turning/simulation_state.h"

#include <algorithm>

Label tool_name_label;
HudState hud;

namespace {

// How far the heat bar runs per unit of heat, and how thick it is.
constexpr float heat_bar_scale = 30;
constexpr float heat_bar_height = 30;

void load_hud() {
    load_sprite(hud.start_button, "start_button.png");
    load_sprite(hud.stop_button, "stop_button.png");
    load_sprite(hud.shop_button, "shop_button.png");
    load_sprite(hud.quit_question, "endgame.png");
    for (size_t i = 0; i < std::size(tool_icon_files); ++i)
        load_sprite(hud.tool_icons[i], tool_icon_files[i]);
    for (int i = 0; i < slot_count; ++i)
        render_label(hud.slot_labels[i], ui_font, format_string("%d", i + 1));
}

// The heat of the tool in hand as a bar from yellow to red, in a frame as long as the
// tool can bear.
void draw_heat_bar(const SimulationState& sim) {
    const ToolSpec* tool = sim.progress.tool_slots[sim.progress.selected_slot];
    if (tool == nullptr)
        return;
    const float heat = sim.tools.tool_heat[sim.progress.selected_slot];
    const float limit = tool->heat_limit;
    const float f = heat / limit;
    // Near the limit the bar blinks, four times a second; its frame stays.
    const bool blinked_out = heat_warning_due(heat, limit) && animation_ticks() % 250 < 125;
    const float x = heat_bar_scale * heat, h = heat_bar_height;
    const ColouredVertex bar[6] = {
        {0, 0, 0, 1, 1, 0, 1}, {0, h, 0, 1, 1, 0, 1},     {x, 0, 0, 1, 1 - f, 0, 1},
        {0, h, 0, 1, 1, 0, 1}, {x, h, 0, 1, 1 - f, 0, 1}, {x, 0, 0, 1, 1 - f, 0, 1},
    };
    if (!blinked_out)
        draw_coloured_array(GL_TRIANGLES, &bar[0].x, 6);

    const float w = heat_bar_scale * limit;
    const LitVertex frame[5] = {
        {0, 0, 0, 0, 0, 1, 0, 0}, {0, h, 0, 0, 0, 1, 0, 0}, {w, h, 0, 0, 0, 1, 0, 0},
        {w, 0, 0, 0, 0, 1, 0, 0}, {0, 0, 0, 0, 0, 1, 0, 0},
    };
    glLineWidth(1);
    draw_lit_array(GL_LINE_STRIP, &frame[0].x, 5);
}

// The score of the piece on the lathe; once the last piece of the level is done the
// index runs past the level's pieces, and the last piece's score stays on show.
int32_t shown_piece_score(const SimulationState& sim) {
    int32_t last = max_pieces - 1;
    if (sim.progress.current_level != nullptr)
        last = std::clamp(piece_count(*sim.progress.current_level) - 1, 0, max_pieces - 1);
    return sim.progress.piece_scores[std::clamp(sim.play.piece_index, 0, last)];
}

// Runs `draw` with the origin moved to (x, y).
template <typename F> void at(float x, float y, F draw) {
    MatrixScope matrix;
    glTranslatef(x, y, 0);
    draw();
}

} // namespace

void render_tool_name(const SimulationState& sim) {
    render_label(tool_name_label, ui_font, selected_tool(sim).name);
}

void draw_hud(const SimulationState& sim, bool asking_to_leave) {
    if (hud.start_button.texture == no_texture)
        load_hud();

    EnabledCaps caps;
    caps.enable(GL_TEXTURE_2D);

    // Everything slides in from the edges as a level starts.
    const float s = sim.play.hud_slide.value;
    const float w = static_cast<float>(screen_width), h = static_cast<float>(screen_height);

    const Rect motor = motor_button_area();
    at(static_cast<float>(motor.x + bottom_left_picture_inset), static_cast<float>(motor.y) + s,
       [&] { draw_sprite(sim.play.motor_on ? hud.stop_button : hud.start_button); });
    for (int i = 0; i < slot_count; ++i) {
        const ToolSpec* tool = sim.progress.tool_slots[i];
        if (tool == nullptr)
            continue;
        at(200 + 80 * static_cast<float>(i), h - 100 + 2 * s, [&] {
            draw_sprite(hud.tool_icons[tool->model]);
            draw_label(hud.slot_labels[i]);
        });
    }
    if (asking_to_leave)
        at(static_cast<float>(screen_width / 2 - 128), static_cast<float>(screen_height / 2),
           [&] { draw_sprite(hud.quit_question); });
    at(200, 10 - s, [&] {
        draw_label(tool_name_label);
        glTranslatef(0, 30, 0);
        draw_heat_bar(sim);
    });
    const Rect shop = shop_button_area();
    at(static_cast<float>(shop.x), static_cast<float>(shop.y) + s,
       [&] { draw_sprite(hud.shop_button); });
    at(10, 10 - s, [&] { draw_number(static_cast<int>(sim.progress.time_left), 3); });
    at(w - 110, 52 - 2 * s, [&] { draw_number(shown_piece_score(sim), 5); });
    const Rect money = money_counter_area();
    at(static_cast<float>(money.x), static_cast<float>(money.y) - s,
       [&] { draw_number(sim.progress.money, 6); });
}
