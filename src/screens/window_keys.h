#pragma once

#include "graphics/label.h"

#include <cstdint>
#include <string>

union SDL_Event;

// The keys that work on every screen, play included: F11 and Alt+Enter switch between
// full screen and a window (the choice is saved), F12 saves the frame on screen as a
// picture. True when the event was one of them; the screen then never sees it.
bool window_key_event(const SDL_Event& event);

// For the screen loop, between drawing a frame and showing it: takes the screenshot F12
// asked for (of the frame as drawn, without any note) and then draws the note that says
// where it went, or why it was not saved, for three seconds.
void finish_window_keys_frame();

// A short note in the strip at the top of the screen for three seconds, in place of any
// note shown now.
void show_screen_note(const std::string& text);

// What the keys keep between frames. Tests reset it by assigning a fresh one.
struct WindowKeysState {
    bool screenshot_asked = false;
    std::string note;        // what the note says; empty: no note
    uint32_t note_until = 0; // animation ticks when the note goes
    Label note_label;
};
extern WindowKeysState window_keys;
