#include "screens/mission_screen.h"

#include "base/format.h"
#include "graphics/draw.h"
#include "graphics/label.h"
#include "platform/frame_clock.h"
#include "platform/window.h"
#include "screens/overlay.h"
#include "screens/piece_row.h"
#include "screens/screen_loop.h"
#include "turning/level_results.h"
#include "turning/progress.h"

#include <SDL.h>

namespace {
// The continue button's hit area: the bottom-right corner, 170 x 74.
constexpr int continue_width = 170, continue_height = 74;

bool on_continue_button(int x, int y) {
    return inside_rect(x, y, screen_width - continue_width, screen_height - continue_height,
                       continue_width, continue_height);
}

void mission_event(const SDL_Event& event) {
    piece_row_event(event);
    int x = 0, y = 0;
    if (leave_key(event) || (left_click(event, x, y) && on_continue_button(x, y)))
        screen_done = true;
}

std::string mission_label(int32_t piece) {
    return mission_piece_text(progress.current_level->pieces[piece]);
}

void draw_mission_screen() {
    static FrameClock clock;
    static Sprite title, continue_button;
    if (title.texture == no_texture) {
        load_sprite(title, "mission.png");
        load_sprite(continue_button, "continue_button.png");
        scale_sprite(title, 0.5f);
    }
    advance_piece_row(frame_seconds(clock));

    const int w = screen_width, h = screen_height;
    draw_piece_row();
    draw_number_at(progress.money, 6, w - 130, 10);
    draw_label_at(screen_text, w / 2 - 200, h / 2 - 100);
    draw_sprite_at(continue_button, w - continue_width, h - continue_height);
    draw_sprite_at(title, 10, 10);
}
} // namespace

void mission_screen() {
    announce_screen(format_string("mission (level %d)", progress.level_index + 1).c_str());
    const LevelSpec& level = *progress.current_level;
    render_label(screen_text, ui_font, mission_text(level));
    set_up_piece_row(level, mission_label);
    run_screen(mission_event, draw_mission_screen);
}
