#include "app/play_loop.h"

#include "app/ghost.h"
#include "app/hints.h"
#include "app/pause.h"
#include "app/play_input.h"
#include "audio/game_sounds.h"
#include "audio/mixer.h"
#include "audio/music.h"
#include "platform/window.h"
#include "scene/ghost_outline.h"
#include "scene/hud.h"
#include "scene/lathe_scene.h"
#include "scene/overlay_panel.h"
#include "screens/shop_screen.h"
#include "turning/live_game.h"
#include "turning/particles.h"
#include "turning/play_frame.h"
#include "turning/play_state.h"
#include "turning/play_update.h"
#include "turning/progress.h"
#include "turning/tools.h"

#include <algorithm>
#include <iterator>

PlayLoopState play_loop_state;

namespace {
void draw_play_frame() {
    ghost_outline.profile = ghost_profile_now();
    draw_scene(game);
    ghost_outline.profile = nullptr;
    begin_2d();
    draw_hud(game, pause_state.asking_to_leave);
    draw_hint();
    if (pause_state.paused)
        draw_pause_overlay();
}

// Pausing, going on and the leave question come first; the rest is play's own input.
void play_event(const SDL_Event& event) {
    if (!pause_event(event))
        handle_play_event(event);
    sound_game_effects();
}

// A paused frame advances nothing: no time, no cut, no particle.
void update_play(float dt) {
    // The best run plays on beside the level on its own simulation state, paused or not:
    // it follows the level's time, not the frames.
    advance_ghost();
    // The frame that leaves (Y to the question) is still played, so that its record
    // carries the leave. Time paused is no time of the level's.
    if (play_paused() && !game.progress.level_over) {
        reset_step_clock();
        return;
    }
    end_cut_after_resize();
    play_live_steps(dt);
    update_hints(dt);
}

bool level_over() {
    return game.progress.level_over;
}
} // namespace

const Screen play_loop{play_event, update_play, draw_play_frame, level_over,
                       &play_loop_state.clock};

void play_level() {
    announce_screen("play");
    begin_level(game);
    // The record of the first step starts from the hands the level starts with.
    clear_step_input(live_step);
    live_step.hands = game.controls.hands;
    reset_step_clock();
    sound_game_effects();
    start_ghost(game.progress.level_index);
    reset_pause();
    reset_hints();
    run_screen(play_loop);
    stop_ghost();
    reset_pause();
    stop_all_sounds();
    game.report.events.clear();
    clear_particles(game);
}

void open_shop_from_play() {
    // The simulation has begun the visit (the shop button's action, or the walker at the
    // door); the caller ends it when the screen returns.
    sound_game_effects();
    shop_screen();
    play_music(game.progress.current_level->music);
}
