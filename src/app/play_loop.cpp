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
    draw_scene();
    ghost_outline.profile = nullptr;
    begin_2d();
    draw_hud();
    draw_hint();
    if (pause_state.paused)
        draw_pause_overlay();
}

// Pausing, going on and the leave question come first; the rest is play's own input.
void play_event(const SDL_Event& event) {
    if (!pause_event(event))
        handle_play_event(event);
}

// A paused frame advances nothing: no time, no cut, no particle.
void update_play(float dt) {
    // The best run plays on beside the level on its own simulation state, paused or not:
    // it follows the level's time, not the frames.
    advance_ghost();
    // The frame that leaves (Y to the question) is still played, so that its record
    // carries the leave.
    if (play_paused() && !progress.level_over)
        return;
    end_cut_after_resize();
    play_live_frame(dt);
    update_hints(dt);
}

bool level_over() {
    return progress.level_over;
}
} // namespace

const Screen play_loop{play_event, update_play, draw_play_frame, level_over,
                       &play_loop_state.clock};

void play_level() {
    announce_screen("play");
    begin_level();
    start_ghost(progress.level_index);
    reset_pause();
    reset_hints();
    run_screen(play_loop);
    stop_ghost();
    reset_pause();
    stop_all_sounds();
    clear_particles();
}

void open_shop_from_play() {
    // The simulation has begun the visit (the shop button's action, or the walker at the
    // door) and ends it when the screen returns.
    shop_screen();
    play_music(progress.current_level->music);
}
