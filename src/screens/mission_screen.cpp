/*
 * Shows the current level's briefing above a row of piece previews until the player continues.
 * enter_mission_screen renders the briefing and sets up the piece row before run_screen starts. On
 * each frame, mission_event hands every event to the row and then checks for the leave key or a
 * click on Continue, advance_piece_row moves the carousel, and draw_mission_screen draws the
 * overlay.
 */
#include "screens/mission_screen.h"

#include "base/format.h"
#include "platform/window.h"
#include "screens/piece_row.h"
#include "screens/widgets.h"
#include "turning/level_results.h"
#include "turning/live_game.h"
#include "turning/progress.h"

#include <SDL.h>

MissionScreenState mission_state;

namespace {
void mission_event(const SDL_Event& event) {
    piece_row_event(event);
    int x = 0, y = 0;
    if (leave_key(event) || (left_click(event, x, y) && on_continue_button(x, y)))
        mission_state.continued = true;
}

// Indexes the current level's pieces, so game.progress.current_level must be set before the row is
// set up.
std::string mission_label(int32_t piece) {
    return mission_piece_text(game.progress.current_level->pieces[piece]);
}

void draw_mission_screen() {
    MissionScreenState& screen = mission_state;
    if (screen.title.texture == no_texture) {
        load_sprite(screen.title, "mission.png");
        load_sprite(screen.continue_button, "continue_button.png");
        scale_sprite(screen.title, 0.5f);
    }
    const int w = screen_width, h = screen_height;
    // Goes first because draw_piece_row clears the colour and depth buffers and then switches to
    // 2-D.
    draw_piece_row();
    draw_money_counter(game.progress.money);
    draw_label_at(screen.briefing, w / 2 - 200, h / 2 - 100);
    draw_continue_button(screen.continue_button);
    draw_title(screen.title);
}

bool mission_done() {
    return mission_state.continued;
}
} // namespace

const Screen mission_loop{mission_event, advance_piece_row, draw_mission_screen, mission_done,
                          &mission_state.clock};

void enter_mission_screen() {
    const LevelSpec& level = *game.progress.current_level;
    mission_state.continued = false;
    render_label(mission_state.briefing, ui_font, mission_text(level));
    set_up_piece_row(level, mission_label);
}

void mission_screen() {
    // The level is shown counting from 1.
    announce_screen(format_string("mission (level %d)", game.progress.level_index + 1).c_str());
    enter_mission_screen();
    run_screen(mission_loop);
}
