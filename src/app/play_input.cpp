#include "app/play_input.h"

#include "app/ghost.h"
#include "base/matrix.h"
#include "platform/window.h"
#include "scene/hud_layout.h"
#include "turning/hooks.h"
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
constexpr float max_pitch = 1.4707963f; // a little short of straight up or down
constexpr float drag_turn = 0.002f;     // radians per pixel of a drag
constexpr float pan_per_pixel = -5;     // look_x speed per pixel of a left drag
constexpr float nearest_camera = 20, farthest_camera = 300, wheel_step = 10;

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
    const PlayControls fresh;
    controls.camera_yaw = fresh.camera_yaw;
    controls.camera_pitch = fresh.camera_pitch;
    controls.camera_distance = fresh.camera_distance;
    // Where the view looks along the axis and the walk belong to the simulation.
    act(ActionKind::reset_camera);
}

void key_down(SDL_Keycode key) {
    count_cheat_letter(key);
    switch (key) {
    case SDLK_w:
        controls.held_keys[held_w] = true;
        break;
    case SDLK_a:
        controls.held_keys[held_a] = true;
        break;
    case SDLK_d:
        controls.held_keys[held_d] = true;
        break;
    case SDLK_s:
        if (!play.walking)
            act(ActionKind::start_walking);
        controls.held_keys[held_s] = true;
        break;
    case SDLK_SPACE:
        if (motor_switchable())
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
        controls.held_keys[held_w] = false;
        break;
    case SDLK_s:
        controls.held_keys[held_s] = false;
        break;
    case SDLK_a:
        controls.held_keys[held_a] = false;
        break;
    case SDLK_d:
        controls.held_keys[held_d] = false;
        break;
    default:
        break;
    }
}

void mouse_motion(const SDL_MouseMotionEvent& motion) {
    controls.mouse_pos[0] = static_cast<float>(motion.x);
    controls.mouse_pos[1] = static_cast<float>(motion.y);
    const bool left = motion.state & SDL_BUTTON_LMASK;
    const bool right = motion.state & SDL_BUTTON_RMASK;
    const bool any = motion.state & (SDL_BUTTON_LMASK | SDL_BUTTON_MMASK | SDL_BUTTON_RMASK);

    // A left drag slides the view along the axis, unless it is guiding the tool.
    if (left && !wood.cutting) {
        live_frame.pan_set = true;
        live_frame.pan_speed = static_cast<float>(motion.xrel) * pan_per_pixel;
    }

    // The right button turns the lathe view; walking, any button turns the walker.
    if (play.walking || right) {
        const float dx = any ? static_cast<float>(motion.xrel) : 0;
        const float dy = any ? static_cast<float>(motion.yrel) : 0;
        controls.camera_pitch =
            std::clamp(controls.camera_pitch + dy * drag_turn, -max_pitch, max_pitch);
        controls.camera_yaw -= dx * drag_turn;
    }
}

void left_press(int x, int y) {
    if (on_motor_button(x, y) && motor_switchable()) {
        act(ActionKind::motor);
    } else if (on_shop_button(x, y)) {
        // The visit is part of the frame's record; the shop screen runs in the middle.
        act(ActionKind::shop_open);
        if (turning_hooks.open_shop_from_play)
            turning_hooks.open_shop_from_play();
        act(ActionKind::shop_close);
    } else {
        // The simulation decides whether the press reaches the wood.
        take_action(PlayAction{ActionKind::cut_press, 0, static_cast<float>(x),
                               static_cast<float>(y)});
    }
}

void wheel(const SDL_MouseWheelEvent& event) {
    const int y = event.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.y : event.y;
    float& distance = controls.camera_distance;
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
    const LatheView& view = controls.lathe_view;
    if (wood.cutting && (view.width != screen_width || view.height != screen_height))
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
        controls.mouse_pos[0] = static_cast<float>(event.button.x);
        controls.mouse_pos[1] = static_cast<float>(event.button.y);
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

FrameInput& finish_frame_input(float dt) {
    FrameInput& frame = live_frame;
    frame.dt = dt;
    frame.pointer[0] = controls.mouse_pos[0];
    frame.pointer[1] = controls.mouse_pos[1];
    frame.view_width = screen_width;
    frame.view_height = screen_height;
    frame.held_keys = static_cast<uint8_t>(
        (controls.held_keys[held_w] ? held_w_bit : 0) | (controls.held_keys[held_s] ? held_s_bit : 0) |
        (controls.held_keys[held_a] ? held_a_bit : 0) | (controls.held_keys[held_d] ? held_d_bit : 0));
    frame.camera_yaw = controls.camera_yaw;
    frame.camera_pitch = controls.camera_pitch;
    frame.camera_distance = controls.camera_distance;
    return frame;
}

void play_live_frame(float dt) {
    FrameInput& frame = finish_frame_input(dt);
    play_frame(frame);
    frame.door_visit = frame_report.door_visit;
    frame.paid = frame_report.paid;
    if (play_input.frame_played)
        play_input.frame_played(frame);
    clear_frame_input(frame);
}
