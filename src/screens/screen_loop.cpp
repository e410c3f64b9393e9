/*
 * Runs every screen through one frame loop, run_screen, and provides the input checks and the
 * turning-lathe menu backdrop the screens share. Events reach a screen only after key repeats and
 * window keys are filtered out.
 */
#include "screens/screen_loop.h"

#include "graphics/gl_scope.h"
#include "graphics/lights.h"
#include "graphics/model.h"
#include "graphics/view.h"
#include "platform/event_pump.h"
#include "platform/window.h"
#include "scene/shared_models.h"
#include "screens/window_keys.h"

#include <SDL.h>
#include <cstdio>

void announce_screen(const char* name) {
    std::printf("screen: %s\n", name);
}

bool is_key_repeat(const SDL_Event& event) {
    return event.type == SDL_KEYDOWN && event.key.repeat != 0;
}

bool poll_screen_event(SDL_Event& event) {
    while (poll_event(event)) {
        // Key repeats, and events that window_key_event reports as handled, are dropped here and
        // never reach a screen.
        if (!is_key_repeat(event) && !window_key_event(event))
            return true;
    }
    return false;
}

void run_screen(const Screen& screen) {
    // done is tested only after a full frame, so every screen handles its events and draws at
    // least once. A screen without a clock gets dt 0.
    do {
        SDL_Event event;
        while (poll_screen_event(event))
            screen.event(event);
        const float dt = screen.clock ? frame_seconds(*screen.clock) : 0;
        if (screen.update)
            screen.update(dt);
        screen.draw();
        finish_window_keys_frame();
        present_frame();
    } while (!screen.done());
}

bool left_click(const SDL_Event& event, int& x, int& y) {
    if (event.type != SDL_MOUSEBUTTONDOWN || event.button.button != SDL_BUTTON_LEFT)
        return false;
    x = event.button.x;
    y = event.button.y;
    return true;
}

bool leave_key(const SDL_Event& event) {
    return event.type == SDL_KEYDOWN &&
           (event.key.keysym.sym == SDLK_ESCAPE || event.key.keysym.sym == SDLK_q);
}

namespace {
constexpr uint32_t backdrop_turn_ms = 12000; // one turn of the lathe
} // namespace

void draw_menu_backdrop() {
    set_perspective_view(45, screen_aspect(), 0.01f, 500, {-50, -200, -90}, {-50, 0, -50},
                         {0, 0, 1});

    const float key_at[3] = {-50, -100, 40}, white[4] = {1, 1, 1, 1};
    const float fill_at[3] = {50, -100, -80}, blue[4] = {0.2f, 0.4f, 0.8f, 1};
    const float rim_at[3] = {80, -100, -80};
    add_light(key_at, white);
    // The lights are added before the rotation below, so they stay fixed while the lathe turns.
    // reset_lights at the end removes them again.
    add_light(fill_at, blue);
    add_light(rim_at, white);

    // The lathe turns under the lights, which were placed before the turn and stay put.
    // The angle comes from the time within the current turn, so it is as exact after
    // hours as in the first second.
    const uint32_t within_turn = animation_ticks() % backdrop_turn_ms;
    // At 15000 ms, the time within the turn is 3000 ms, which gives 3000 × 0.03 = 90 degrees.
    glRotatef(static_cast<float>(within_turn * (360.0 / backdrop_turn_ms)), 0, 0, 1);

    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    {
        // Depth testing is enabled only for the models. EnabledCaps ends with the block.
        EnabledCaps caps;
        caps.enable(GL_DEPTH_TEST);
        draw_model(lathe_model);
        draw_model(axle_model);
        draw_model(support_model);
    }
    reset_lights();
}
