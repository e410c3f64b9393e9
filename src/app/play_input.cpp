#include "app/play_input.h"

#include "app/ghost.h"
#include "audio/game_sounds.h"
#include "audio/mixer.h"
#include "base/matrix.h"
#include "platform/window.h"
#include "scene/hud.h"
#include "scene/hud_layout.h"
#include "turning/live_game.h"
#include "turning/play_frame.h"
#include "turning/play_state.h"
#include "turning/play_update.h"
#include "turning/progress.h"
#include "turning/tools.h"
#include "turning/wood.h"

#include <SDL.h>
#include <algorithm>
#include <limits>

#ifndef KARVELON_CHEAT_CODE
#define KARVELON_CHEAT_CODE "vokzu"
#endif

const char cheat_code[6] = KARVELON_CHEAT_CODE;
static_assert(sizeof(KARVELON_CHEAT_CODE) == 6, "the cheat code is five letters");

PlayInputState play_input;

namespace {
constexpr float drag_turn = 0.002f; // radians per pixel of a drag
constexpr float pan_per_pixel = -5; // look_x speed per pixel of a left drag
constexpr float wheel_step = 10;

// Every action reaches the simulation through the frame's record; what the play rules do
// not allow now simply does not happen.
void act(ActionKind kind, int8_t value = 0) {
    take_action(PlayAction{kind, value, 0, 0});
}

void count_cheat_letter(SDL_Keycode key) {
    int32_t& typed = play_input.cheat_progress;
    if (typed >= 5)
        return;
    typed = key == static_cast<unsigned char>(cheat_code[typed]) ? typed + 1 : 0;
}

// The view a level starts with: at the lathe, from the front, nothing drifting.
void reset_camera() {
    const HandsState fresh;
    live_step.hands.camera_yaw = fresh.camera_yaw;
    live_step.hands.camera_pitch = fresh.camera_pitch;
    live_step.hands.camera_distance = fresh.camera_distance;
    // Where the view looks along the axis and the walk belong to the simulation.
    act(ActionKind::reset_camera);
}

void key_down(SDL_Keycode key) {
    count_cheat_letter(key);
    switch (key) {
    case SDLK_w:
        live_step.hands.held_keys |= held_w_bit;
        break;
    case SDLK_a:
        live_step.hands.held_keys |= held_a_bit;
        break;
    case SDLK_d:
        live_step.hands.held_keys |= held_d_bit;
        break;
    case SDLK_s:
        if (!game.play.walking)
            act(ActionKind::start_walking);
        live_step.hands.held_keys |= held_s_bit;
        break;
    case SDLK_SPACE:
        if (motor_switchable(game))
            act(ActionKind::motor);
        break;
    case SDLK_HOME:
        reset_camera();
        break;
    case SDLK_g:
        // What the player sees, not what the player does: no action of the game.
        toggle_ghost();
        break;
    case SDLK_1:
    case SDLK_2:
    case SDLK_3:
    case SDLK_4:
    case SDLK_5:
    case SDLK_6:
    case SDLK_7:
    case SDLK_8:
        act(ActionKind::select_slot, static_cast<int8_t>(key - SDLK_1));
        break;
    case SDLK_UP:
    case SDLK_LEFT:
        act(ActionKind::previous_slot);
        break;
    case SDLK_DOWN:
    case SDLK_RIGHT:
        act(ActionKind::next_slot);
        break;
    case SDLK_F1:
        if (play_input.cheat_progress == 5)
            act(ActionKind::cheat_pass);
        break;
    case SDLK_F2:
        if (play_input.cheat_progress == 5)
            act(ActionKind::cheat_money);
        break;
    default:
        break;
    }
}

void key_up(SDL_Keycode key) {
    switch (key) {
    case SDLK_w:
        live_step.hands.held_keys &= static_cast<uint8_t>(~held_w_bit);
        break;
    case SDLK_s:
        live_step.hands.held_keys &= static_cast<uint8_t>(~held_s_bit);
        break;
    case SDLK_a:
        live_step.hands.held_keys &= static_cast<uint8_t>(~held_a_bit);
        break;
    case SDLK_d:
        live_step.hands.held_keys &= static_cast<uint8_t>(~held_d_bit);
        break;
    default:
        break;
    }
}

void mouse_motion(const SDL_MouseMotionEvent& motion) {
    live_step.hands.pointer[0] = static_cast<float>(motion.x);
    live_step.hands.pointer[1] = static_cast<float>(motion.y);
    const bool left = motion.state & SDL_BUTTON_LMASK;
    const bool right = motion.state & SDL_BUTTON_RMASK;
    const bool any = motion.state & (SDL_BUTTON_LMASK | SDL_BUTTON_MMASK | SDL_BUTTON_RMASK);

    // A left drag slides the view along the axis, unless it is guiding the tool.
    if (left && !game.wood.cutting) {
        live_step.pan_set = true;
        live_step.pan_speed = static_cast<float>(motion.xrel) * pan_per_pixel;
    }

    // The right button turns the lathe view; walking, any button turns the walker.
    if (game.play.walking || right) {
        const float dx = any ? static_cast<float>(motion.xrel) : 0;
        const float dy = any ? static_cast<float>(motion.yrel) : 0;
        live_step.hands.camera_pitch = std::clamp(live_step.hands.camera_pitch + dy * drag_turn,
                                                  -max_camera_pitch, max_camera_pitch);
        live_step.hands.camera_yaw -= dx * drag_turn;
    }
}

void left_press(int x, int y) {
    if (on_motor_button(x, y) && motor_switchable(game)) {
        act(ActionKind::motor);
    } else if (on_shop_button(x, y)) {
        // The visit is part of the frame's record; the shop screen runs in the middle.
        if (take_action(PlayAction{ActionKind::shop_open, 0, 0, 0})) {
            if (play_input.open_shop)
                play_input.open_shop();
            act(ActionKind::shop_close);
        }
    } else {
        // The simulation decides whether the press reaches the wood.
        take_action(
            PlayAction{ActionKind::cut_press, 0, static_cast<float>(x), static_cast<float>(y)});
    }
}

void wheel(const SDL_MouseWheelEvent& event) {
    const int y = event.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.y : event.y;
    float& distance = live_step.hands.camera_distance;
    if (y > 0 && distance > nearest_camera)
        distance -= wheel_step;
    else if (y < 0 && distance < farthest_camera)
        distance += wheel_step;
}
} // namespace

bool on_motor_button(int x, int y) {
    return motor_button_area().contains(x, y);
}

bool on_shop_button(int x, int y) {
    return shop_button_area().contains(x, y);
}

void end_cut_after_resize() {
    const LatheView& view = game.controls.lathe_view;
    if (game.wood.cutting && (view.width != screen_width || view.height != screen_height))
        act(ActionKind::cut_release);
}

void handle_play_event(const SDL_Event& event) {
    switch (event.type) {
    case SDL_KEYDOWN:
        if (event.key.repeat == 0)
            key_down(event.key.keysym.sym);
        break;
    case SDL_KEYUP:
        key_up(event.key.keysym.sym);
        break;
    case SDL_MOUSEMOTION:
        mouse_motion(event.motion);
        break;
    case SDL_MOUSEBUTTONDOWN:
        // A press shows where the pointer is, as a motion does: the tool goes where the
        // press was, also when the pointer has not moved since play began.
        live_step.hands.pointer[0] = static_cast<float>(event.button.x);
        live_step.hands.pointer[1] = static_cast<float>(event.button.y);
        if (event.button.button == SDL_BUTTON_LEFT)
            left_press(event.button.x, event.button.y);
        break;
    case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT)
            act(ActionKind::cut_release);
        break;
    case SDL_MOUSEWHEEL:
        wheel(event.wheel);
        break;
    default:
        break;
    }
}

namespace {
const Sound& sound_of(SimSound sound) {
    switch (sound) {
    case SimSound::motor:
        return motor_sound;
    case SimSound::cutting:
        return cutting_sound;
    case SimSound::sanding:
        return sanding_sound;
    case SimSound::lightsaber_hit:
        return lightsaber_hit_sound;
    case SimSound::lightsaber_always:
        return lightsaber_always_sound;
    case SimSound::coin:
        return lazy_sound(coin_sound);
    case SimSound::heat_warning:
        return lazy_sound(heat_warning_sound);
    case SimSound::overheated:
        return lazy_sound(overheated_sound);
    case SimSound::explosion:
        return lazy_sound(explosion_sound);
    }
    return motor_sound;
}

void play_one_step() {
    StepInput& step = live_step;
    step.dt = step_seconds;
    play_step(game, step);
    step.door_visit = game.report.door_visit;
    step.paid = game.report.paid;
    sound_game_effects();
    if (play_input.step_played)
        play_input.step_played(step);
    clear_step_input(step);
}
} // namespace

void sound_game_effects() {
    for (const SimEvent& e : game.report.events) {
        switch (e.kind) {
        case SimEvent::play_sound:
            play_sound(sound_of(e.sound), e.loops);
            break;
        case SimEvent::stop_sound:
            stop_sound(sound_of(e.sound));
            break;
        case SimEvent::stop_all_sounds:
            stop_all_sounds();
            break;
        case SimEvent::tool_changed:
            render_tool_name(game);
            break;
        }
    }
    game.report.events.clear();
}

void reset_step_clock() {
    play_input.carried_time = 0;
}

void play_live_steps(float dt) {
    // In double, and a step is due a hair before its exact time: frames of 1/144 s add up
    // to half a second in 72 frames whatever the rounding of each.
    constexpr double hair = 1e-7;
    double& carried = play_input.carried_time;
    carried += std::clamp(dt, 0.0f, max_frame_seconds);
    live_step.hands.view_width = screen_width;
    live_step.hands.view_height = screen_height;
    for (;;) {
        // An action that ended the level (the leave, the cheat) is played in a step at
        // once, so that the replay holds it; the level's time stops there.
        if (game.progress.level_over) {
            if (!live_step.actions.empty())
                play_one_step();
            return;
        }
        if (carried + hair < step_seconds)
            return;
        carried = std::max(0.0, carried - step_seconds);
        play_one_step();
        if (game.report.door_visit) {
            // Into the shop through the door: nothing is held on the way back out, and no
            // time passes inside.
            live_step.hands.held_keys = 0;
            if (play_input.open_shop)
                play_input.open_shop();
            act(ActionKind::shop_close);
            carried = 0;
            return;
        }
    }
}
