#include "screens/results_screen.h"

#include "audio/game_sounds.h"
#include "audio/mixer.h"
#include "audio/music.h"
#include "graphics/draw.h"
#include "graphics/gl_scope.h"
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

// The tally of the level just played, and how far the overlay still has to slide in.
struct ResultsState {
    int32_t level_total = 0;
    bool passed = false;
    Spring results_slide; // pixels
};
ResultsState results;

bool on_continue_button(int x, int y) {
    return inside_rect(x, y, screen_width - continue_width, screen_height - continue_height,
                       continue_width, continue_height);
}

void results_event(const SDL_Event& event) {
    piece_row_event(event);
    int x = 0, y = 0;
    if (leave_key(event) || (left_click(event, x, y) && on_continue_button(x, y)))
        screen_done = true;
}

std::string results_label(int32_t piece) {
    return results_piece_text(progress.current_level->pieces[piece], progress.piece_scores[piece]);
}

void draw_results_screen() {
    static FrameClock clock;
    static Sprite title, continue_button, failed_stamp;
    if (title.texture == no_texture) {
        load_sprite(title, "finished.png");
        load_sprite(continue_button, "continue_button.png");
        load_sprite(failed_stamp, "failed.png");
        scale_sprite(title, 0.5f);
    }
    const float dt = frame_seconds(clock);
    advance_piece_row(dt);
    results.results_slide.advance(dt, medium_stiffness, medium_damping);

    // The money and the continue button slide in from beyond the edges; the stamp of a
    // failed level falls onto the screen from 75 times its size.
    const int w = screen_width, h = screen_height;
    const float s = results.results_slide.value;
    draw_piece_row();
    draw_number_at(progress.money, 6, static_cast<float>(w - 130), 10 - s);
    draw_number_at(results.level_total, 6, static_cast<float>(w / 2 - 120),
                   static_cast<float>(h / 2 - 64));
    if (!results.passed) {
        MatrixScope scope;
        glTranslatef(static_cast<float>(w / 2), static_cast<float>(h / 2 + 40), 0);
        glScalef(s + 1, s + 1, 1);
        glTranslatef(-150, -64, 0);
        draw_sprite(failed_stamp);
    }
    draw_sliding_sprite(continue_button, static_cast<float>(w - continue_width),
                        static_cast<float>(h - continue_height) + s);
    draw_sprite_at(title, 10, 10);
}
} // namespace

bool results_screen() {
    announce_screen("results");
    const Sound& cheer = lazy_sound(hayjoo_sound);
    play_music("lobby.ogg");

    const LevelSpec& level = *progress.current_level;
    results.results_slide = Spring{74, 0, 0};
    results.level_total = level_total(level, progress.piece_scores);
    results.passed = level_passed(level, results.level_total);
    set_up_piece_row(level, results_label);
    if (cheer_earned(level, results.level_total))
        play_sound(cheer, 0);

    run_screen(results_event, draw_results_screen);
    stop_all_sounds();
    return results.passed;
}
