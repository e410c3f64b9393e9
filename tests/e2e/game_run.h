#pragma once

#include "support/child_process.h"
#include "support/temp_dir.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// One run of the game as its own process: headless (offscreen video, dummy audio), in a
// 1024 x 768 window, with a fixed frame step, a fixed seed and a home folder of its own,
// driven by an input script.
struct GameRun {
    TempDir home;
    std::string data = KARVELON_BUILT_DATA; // the folder of the pack and the font
    std::string frame_step = "0.05";
    std::vector<std::string> args = {"-window"};
    // The high-score server of the run: a loopback port where nothing listens unless the
    // test starts a server of its own, so that no run ever talks to another machine.
    std::string highscore_server = "127.0.0.1:1";
    // Where the real audio callback's output goes: empty for the silent driver, a file
    // for the disk driver (16-bit stereo as mixed).
    std::string audio_file;
    // More of the environment: XDG folders, say.
    std::vector<std::pair<std::string, std::string>> more_env;

    // Runs the game with this script; a run that does not end within two minutes fails.
    ChildResult run(const std::string& script);

    std::string file(const std::string& name) const { return home.file(name); }
    std::string settings_file() const { return home.file(".trelk.cfg"); }
    // The value of the settings file's line for that key; empty without such a line.
    std::string saved_setting(const std::string& key) const;
    // Writes the settings file the next run starts from.
    void write_settings(const std::string& text) const;
};

// The lines of some output that start with `prefix`, in order.
std::vector<std::string> lines_starting(const std::string& text, const std::string& prefix);

// The music a run started, in order, without the "playing: " before each name.
std::vector<std::string> music_played(const std::string& out);

// A screenshot read back as 8-bit RGB, rows top down.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    const uint8_t* at(int x, int y) const { return &pixels[(size_t(y) * width + x) * 3]; }
};
Picture read_picture(const std::string& path);

// Pixels of the rectangle (x, y, width, height) where two pictures differ.
int differing_pixels(const Picture& a, const Picture& b, int x, int y, int width, int height);

// Pixels of the rectangle in the warm wood colours of the menu buttons.
int wood_pixels(const Picture& picture, int x, int y, int width, int height);

// Pixels of the rectangle that are nearly white (text, outlines).
int white_pixels(const Picture& picture, int x, int y, int width, int height);
