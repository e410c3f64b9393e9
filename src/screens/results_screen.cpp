#include "screens/results_screen.h"

#include "audio/game_sounds.h"
#include "audio/mixer.h"
#include "audio/music.h"
#include "graphics/draw.h"
#include "graphics/gl_scope.h"
#include "platform/window.h"
#include "screens/piece_row.h"
#include "screens/results_best.h"
#include "screens/results_plot.h"
#include "screens/widgets.h"
#include "turning/level_results.h"
#include "turning/live_game.h"
#include "turning/progress.h"

#include <SDL.h>
#include <cstdio>

ResultsScreenState results_state;

namespace {
// The overlay starts this many pixels beyond the edges.
constexpr float slide_out = 74;

void results_event(const SDL_Event& event) {
    piece_row_event(event);
    int x = 0, y = 0;
    if (leave_key(event) || (left_click(event, x, y) && on_continue_button(x, y)))
        results_state.continued = true;
}

std::string results_label(int32_t piece) {
    return results_piece_text(game.progress.current_level->pieces[piece],
                              game.progress.piece_scores[piece]);
}

void update_results(float dt) {
    advance_piece_row(dt);
    results_state.results_slide.advance(dt, medium_stiffness, medium_damping);
}

void draw_results_screen() {
    ResultsScreenState& screen = results_state;
    if (screen.title.texture == no_texture) {
        load_sprite(screen.title, "finished.png");
        load_sprite(screen.continue_button, "continue_button.png");
        load_sprite(screen.failed_stamp, "failed.png");
        scale_sprite(screen.title, 0.5f);
    }

    // The money and the continue button slide in from beyond the edges; the stamp of a
    // failed level falls onto the screen from 75 times its size.
    const int w = screen_width, h = screen_height;
    const float s = screen.results_slide.value;
    draw_piece_row();
    draw_results_plots();
    draw_money_counter(game.progress.money, s);
    {
        MatrixScope scope;
        glTranslatef(static_cast<float>(w / 2 - 120), static_cast<float>(h / 2 - 64), 0);
        draw_number(screen.level_total, 6);
    }
    {
        // The verdict in words as well as the stamp, twice the size of the text.
        MatrixScope scope;
        glTranslatef(static_cast<float>(w / 2 - 120), static_cast<float>(h / 2 - 100), 0);
        glScalef(2, 2, 1);
        if (screen.passed)
            glColor4f(0.6f, 1, 0.6f, 1);
        else
            glColor4f(1, 0.55f, 0.45f, 1);
        draw_label(screen.verdict);
        glColor4f(1, 1, 1, 1);
    }
    if (!screen.passed) {
        MatrixScope scope;
        glTranslatef(static_cast<float>(w / 2), static_cast<float>(h / 2 + 40), 0);
        glScalef(s + 1, s + 1, 1);
        glTranslatef(-150, -64, 0);
        draw_sprite(screen.failed_stamp);
    }
    draw_personal_best();
    draw_continue_button(screen.continue_button, s);
    draw_title(screen.title);
}

bool results_done() {
    return results_state.continued;
}
} // namespace

const Screen results_loop{results_event, update_results, draw_results_screen, results_done,
                          &results_state.clock};

void enter_results_screen() {
    ResultsScreenState& screen = results_state;
    const LevelSpec& level = *game.progress.current_level;
    screen.continued = false;
    screen.results_slide = Spring{slide_out, 0, 0};
    screen.level_total = level_total(level, game.progress.piece_scores);
    screen.passed = level_passed(level, screen.level_total);
    render_label(screen.verdict, ui_font, screen.passed ? "Level passed" : "Level failed");
    set_up_piece_row(level, results_label);
    set_up_results_plots(level);
    if (cheer_earned(level, screen.level_total))
        play_sound(lazy_sound(hayjoo_sound), 0);
    // Scripts compare a game with its playback by these lines.
    std::printf("results: level %d money %d\n", int(game.progress.level_index + 1),
                int(game.progress.money));
    std::fflush(stdout);
}

bool results_screen() {
    announce_screen("results");
    announce_personal_best();
    // The cheer is decoded before the music starts, so a missing one stops the game here.
    lazy_sound(hayjoo_sound);
    play_music("lobby.ogg");
    enter_results_screen();
    run_screen(results_loop);
    stop_all_sounds();
    return results_state.passed;
}
