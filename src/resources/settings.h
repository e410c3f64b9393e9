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

// The settings in file order, ended by a row of nulls.
constexpr int32_t setting_count = 1;
extern const SettingSpec setting_table[setting_count + 1];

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

// What the settings need from the game above them. The game installs these once at
// start-up; a hook left null does nothing.
struct SettingsHooks {
    // Stops the music that is playing now.
    void (*stop_music)() = nullptr;
};
extern SettingsHooks settings_hooks;
