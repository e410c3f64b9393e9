#pragma once

#include <cstdint>
#include <string>

// One boolean setting that outlives a run.
struct SettingSpec {
    bool* value;       // the flag; a null pointer ends the table
    const char* key;   // the word in the settings file
    const char* label; // the text on the settings screen
    // Applies a new value at once (null: nothing to do beyond storing it).
    void (*changed)(bool value);
};

// Whether music plays (default on).
extern bool music_enabled;
// Whether play pauses when the window loses the focus (default on).
extern bool pause_on_focus_loss;
// Whether the first levels show hints (default on).
extern bool show_hints;
// Whether the game runs full screen (default on); "-window" on the command line overrides
// it for one run without changing it.
extern bool fullscreen_chosen;
// Whether play shows the outline of the player's best run of the level beside the wood's
// (default on); G in play switches it.
extern bool show_ghost;

// The settings in file order, ended by a row of nulls.
constexpr int32_t setting_count = 5;
extern const SettingSpec setting_table[setting_count + 1];

// One whole-number setting: a value from low to high in steps of `step` from low. A line
// with anything else is ignored with a warning.
struct NumberSettingSpec {
    int32_t* value; // a null pointer ends the table
    const char* key;
    int32_t low, high, step;
    void (*changed)(int32_t value); // applies a new value at once; may be null
};

// The volumes of the effects and of the music, percent in steps of 10 (default 100).
// Music switched off stays off whatever its volume.
extern int32_t effects_volume;
extern int32_t music_volume;
// The size of the window when it is not full screen (default 1024 x 768).
extern int32_t window_width;
extern int32_t window_height;
// How many levels the player has passed, ever: hints stop after the first.
extern int32_t levels_finished;

constexpr int32_t number_setting_count = 5;
extern const NumberSettingSpec number_setting_table[number_setting_count + 1];

// "<HOME>/.trelk.cfg"; empty when HOME is not set or too long for a path.
std::string settings_path();

// Reads the settings file into the flags; a missing file keeps the defaults. Only a regular
// file is read: anything else there (a FIFO, a device, a folder), or a file that cannot be
// read, is a warning and the defaults. Only the first 64 KiB are read (with a warning when
// there is more): the lines in them count.
void load_settings();

// Writes every setting through a temporary file renamed over the old one, so that the file
// is always whole; a link to a regular file is kept and its target written. When it cannot
// be written (a folder that cannot be written, a full disk, something there that is no
// regular file) it warns with the reason and leaves what was there.
void save_settings();

// Stores a new value and applies its effect at once through the row's change callback:
// switching music off stops it.
void apply_setting(const SettingSpec& row, bool value);
// The same for a number, held to the row's range.
void apply_number_setting(const NumberSettingSpec& row, int32_t value);

// The row of that key, or null.
const NumberSettingSpec* find_number_setting(const char* key);

// What the settings need from the game above them. The game installs these once at
// start-up; a hook left null does nothing.
struct SettingsHooks {
    // Stops the music that is playing now.
    void (*stop_music)() = nullptr;
    // Plays the effects and the music at these volumes (percent).
    void (*set_volumes)(int32_t effects, int32_t music) = nullptr;
    // Switches between full screen and a window.
    void (*set_fullscreen)(bool on) = nullptr;
};
extern SettingsHooks settings_hooks;
