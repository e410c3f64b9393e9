#pragma once

#include <string>

// One boolean setting that outlives a run.
struct SettingSpec {
    bool* value;       // the flag; a null pointer ends the table
    const char* key;   // the word in the settings file
    const char* label; // the text on the settings screen
};

// Whether music plays (default on).
extern bool music_enabled;

// The settings in file order, ended by a row of nulls.
extern const SettingSpec setting_table[];

// "<HOME>/.trelk.cfg"; empty when HOME is not set or too long for a path.
std::string settings_path();

// Reads the settings file into the flags; a missing file keeps the defaults.
void load_settings();

// Writes every setting (through a temporary file renamed over the old one).
void save_settings();

// Stores a new value and applies its effect at once: switching music off stops it.
void apply_setting(const SettingSpec& row, bool value);

// What switching music off calls to stop the music now; installed by the audio side.
extern void (*stop_music_hook)();
