#pragma once

#include "platform/frame_clock.h"
#include "platform/input_script.h"
#include "platform/window.h"
#include "support/files.h"
#include "support/picture.h"
#include "support/temp_dir.h"

#include <SDL.h>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

// A real SDL window and GL context on whatever video driver the environment names
// (offscreen when none), with the window module's state fresh for each test.
class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        unsetenv("KARVELON_SCRIPT");
        unsetenv("KARVELON_FIXED_DT");
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        reset_window_module();
    }
    void TearDown() override {
        reset_window_module();
        SDL_Quit();
    }
    static void reset_window_module() {
        game_window = WindowState{};
        input_script = InputScriptState{};
        frame_clock_state = FrameClockState{};
        screen_width = 1024;
        screen_height = 768;
        fullscreen = true;
    }
    // A window of the given size (what "-window" asks for).
    static void open_window(int width = 320, int height = 240) {
        fullscreen = false;
        screen_width = width;
        screen_height = height;
        create_window();
    }
};
