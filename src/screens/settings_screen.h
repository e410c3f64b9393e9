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
static_assert(setting_count <= max_setting_rows, "the settings screen shows at most 10 rows");

// Everything the screen keeps. Tests reset it by assigning a fresh one.
struct SettingsScreenState {
    bool leaving = false; // the player goes back: the screen is done
    Label setting_labels[max_setting_rows];
    Sprite logo, back_button, checked, refused; // loaded on the first frame drawn
};
extern SettingsScreenState settings_state;

// Starts a visit: renders the row labels.
void enter_settings_screen();

// What the screen does each frame.
extern const Screen settings_loop;

// Row i: a click anywhere across its 300 x 32 pixels flips the setting; rows stand 50
// pixels apart from the middle of the screen down.
Rect setting_row_area(int32_t row);
