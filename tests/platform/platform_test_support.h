#pragma once

#include "platform/frame_clock.h"
#include "platform/input_script.h"
#include "platform/window.h"
#include "support/files.h"
#include "support/temp_dir.h"

#include <SDL.h>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <png.h>
#include <string>
#include <unistd.h>
#include <vector>

// A PNG file read back as 8-bit RGB, rows top down.
struct RgbPicture {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    const uint8_t* at(int x, int y) const { return &pixels[(size_t(y) * width + x) * 3]; }
};

inline RgbPicture read_png_rgb(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    RgbPicture picture;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        throw std::runtime_error("cannot read " + path);
    image.format = PNG_FORMAT_RGB;
    picture.width = int(image.width);
    picture.height = int(image.height);
    picture.pixels.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, picture.pixels.data(), 0, nullptr))
        throw std::runtime_error("cannot decode " + path);
    return picture;
}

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
