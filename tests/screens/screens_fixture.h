#pragma once

#include "scene/scene_fixture.h"
#include "turning/live_game.h"

#include <SDL.h>

// A fresh game on the first level in the real 1024 x 768 window, every screen's state
// fresh, a fixed frame step of 0.05 s, and no high-score server (a loopback port where
// nothing listens).
class ScreensTest : public SceneTest {
  protected:
    // The screens show the game being played in this process.
    ScreensTest() : SceneTest(game) {}
    void SetUp() override;
    void TearDown() override;

    static SDL_Event left_press(int x, int y);
    static SDL_Event motion(int x, int y, uint32_t buttons = 0);
    static SDL_Event key_press(SDL_Keycode key);
};
