#pragma once

#include "base/rect.h"
#include "graphics/label.h"
#include "graphics/texture.h"
#include "resources/settings.h"
#include "screens/screen_loop.h"

// The settings, opened from the main menu; returns when the player goes back.
void settings_screen();

// The screen has room for this many rows, one label each.
constexpr int32_t max_setting_rows = 10;
// Below the switches, one slider for each volume: the effects, then the music.
constexpr int32_t volume_slider_count = 2;
constexpr int32_t settings_row_count = setting_count + volume_slider_count;
static_assert(settings_row_count <= max_setting_rows, "the settings screen shows at most 10 rows");

// Everything the screen keeps. Tests reset it by assigning a fresh one.
struct SettingsScreenState {
    bool leaving = false;  // the player goes back: the screen is done
    int32_t dragging = -1; // the volume slider held under the pointer, or -1
    Label setting_labels[max_setting_rows];
    Label volume_values[volume_slider_count];              // "50 %"
    int32_t shown_volumes[volume_slider_count] = {-1, -1}; // what the value labels say
    Sprite logo, back_button, checked, refused;            // loaded on the first frame drawn
};
extern SettingsScreenState settings_state;

// Starts a visit: renders the row labels.
void enter_settings_screen();

// What the screen does each frame.
extern const Screen settings_loop;

// Row i (the switches, then the sliders): 300 x 32 pixels, 50 pixels apart, the first in
// the middle of the screen; on a low screen they close up and move up so that they keep
// between the title and the back button. A click anywhere across a switch's row flips it.
Rect setting_row_area(int32_t row);

// The track of volume slider i (0 effects, 1 music) at the right of its row: a press or a
// drag sets the volume from 0 at its left end to 100 % at its right end, in steps of 10.
Rect volume_slider_area(int32_t slider);

// The volume (0..100, a multiple of 10) that a pointer at x sets on slider i.
int32_t volume_at(int32_t slider, int x);
