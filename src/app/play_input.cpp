#include "app/play_input.h"

#include "base/matrix.h"
#include "platform/window.h"
#include "scene/hud_layout.h"
#include "turning/hooks.h"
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
constexpr float cutting_reach = 4; // world units from the axis within which a press cuts
constexpr int32_t cheat_money = 5000;

// The motor may be switched only with the piece mounted, whole, and the tool idle.
bool motor_switchable() {
    return play.lift.value < 0.1f && !play.piece_exploded && !tools.tool_overheated &&
           !wood.cutting;
}

void count_cheat_letter(SDL_Keycode key) {
    int32_t& typed = play_input.cheat_progress;
    if (typed >= 5)
        return;
    typed = key == static_cast<unsigned char>(cheat_code[typed]) ? typed + 1 : 0;
}

void start_walking() {
    const vec3 eye = play.camera_eye.value;
    play.walker_pos = vec3{eye.x, eye.y, 0};
    play.walk_velocity = Spring3{};
    play.walking = true;
}

// The view a level starts with: at the lathe, from the front, nothing drifting.
void reset_camera() {
    const PlayControls fresh;
    controls.camera_yaw = fresh.camera_yaw;
    controls.camera_pitch = fresh.camera_pitch;
    controls.camera_distance = fresh.camera_distance;
    play.look_x = 0;
    play.pan_velocity = Spring{};
    play.walking = false;
    play.walk_velocity = Spring3{};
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
            start_walking();
        controls.held_keys[held_s] = true;
        break;
    case SDLK_SPACE:
        if (motor_switchable())
            toggle_motor();
        break;
    case SDLK_HOME:
        reset_camera();
        break;
    case SDLK_1:
    case SDLK_2:
    case SDLK_3:
    case SDLK_4:
    case SDLK_5:
    case SDLK_6:
    case SDLK_7:
    case SDLK_8:
        select_slot(static_cast<int32_t>(key - SDLK_1));
        break;
    case SDLK_UP:
    case SDLK_LEFT:
        select_previous_slot();
        break;
    case SDLK_DOWN:
    case SDLK_RIGHT:
        select_next_slot();
        break;
    case SDLK_F1:
        if (play_input.cheat_progress == 5) {
            progress.piece_scores[0] = progress.current_level->min_score;
            progress.level_over = true;
        }
        break;
    case SDLK_F2:
        if (play_input.cheat_progress == 5)
            add_money(cheat_money);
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
    if (left && !wood.cutting)
        play.pan_velocity = Spring{static_cast<float>(motion.xrel) * pan_per_pixel, 0, 0};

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
    // How far from the axis the press points; a view that cannot map it (no frame drawn
    // yet) leaves it out of reach.
    float reach = std::numeric_limits<float>::infinity();
    const float at[2] = {static_cast<float>(x), static_cast<float>(y)};
    mouse_to_axis(at, controls.lathe_view, play.camera_eye.value, wood.tool_x, &reach);

    if (on_motor_button(x, y) && motor_switchable()) {
        toggle_motor();
    } else if (on_shop_button(x, y)) {
        if (turning_hooks.open_shop_from_play)
            turning_hooks.open_shop_from_play();
    } else if (play.motor_on && !play.piece_exploded && !tools.tool_overheated &&
               reach < cutting_reach) {
        start_cutting();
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
        stop_cutting();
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
            stop_cutting();
        break;
    case SDL_MOUSEWHEEL:
        wheel(event.wheel);
        break;
    default:
        break;
    }
}
