#include "app/pause.h"

#include "audio/mixer.h"
#include "resources/settings.h"
#include "turning/live_game.h"
#include "turning/play_frame.h"
#include "turning/play_state.h"
#include "turning/progress.h"
#include "turning/tools.h"
#include "turning/wood.h"

#include <SDL.h>
#include <algorithm>
#include <iterator>

PauseState pause_state;

namespace {
// The sound follows the pause: effects held where they are, the music lowered.
void apply_sound() {
    const bool still = play_paused();
    hold_effects(still);
    lower_music(still);
}

void stand_still() {
    release_held_input();
    apply_sound();
}

void set_paused(bool paused) {
    pause_state.paused = paused;
    if (paused)
        stand_still();
    else
        apply_sound();
}

void ask_to_leave(bool ask) {
    pause_state.asking_to_leave = ask;
    if (ask)
        stand_still();
    else
        apply_sound();
}

bool key_event(SDL_Keycode key) {
    const bool asking = pause_state.asking_to_leave;
    switch (key) {
    case SDLK_p:
    case SDLK_PAUSE:
        if (!asking)
            set_paused(!pause_state.paused);
        return true;
    case SDLK_ESCAPE:
    case SDLK_q:
        ask_to_leave(!asking);
        return true;
    case SDLK_y:
        // The leave goes through the frame's record like every action, and that frame is
        // played (and recorded) at once, so a replay leaves where the player left.
        if (asking) {
            pause_state.paused = false;
            take_action(PlayAction{ActionKind::leave_level, 0, 0, 0});
        }
        return asking;
    case SDLK_n:
        if (asking)
            ask_to_leave(false);
        return asking;
    default:
        return false;
    }
}
} // namespace

bool play_paused() {
    return pause_state.paused || pause_state.asking_to_leave;
}

void release_held_input() {
    live_step.hands.held_keys = 0;
    if (game.wood.cutting)
        take_action(PlayAction{ActionKind::cut_release, 0, 0, 0});
}

bool pause_event(const SDL_Event& event) {
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        // Whatever the player held as the window went stays held no longer; the game never
        // sees those keys come up.
        release_held_input();
        if (pause_on_focus_loss && !pause_state.asking_to_leave)
            set_paused(true);
        return true;
    }
    if (event.type == SDL_KEYDOWN && event.key.repeat == 0 && key_event(event.key.keysym.sym))
        return true;
    return play_paused() && event.type != SDL_WINDOWEVENT;
}

void reset_pause() {
    pause_state = PauseState{};
    hold_effects(false);
    lower_music(false);
}
