#include "resources/settings.h"

#include "base/format.h"
#include "base/text.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

bool music_enabled = true;
SettingsHooks settings_hooks;

namespace {
// Music switched off falls silent at once; switched on, it waits for the next tune.
void music_changed(bool on) {
    if (!on && settings_hooks.stop_music)
        settings_hooks.stop_music();
}
} // namespace

constexpr SettingSpec setting_table[setting_count + 1] = {
    {&music_enabled, "music", "Music enabled", music_changed},
    {nullptr, nullptr, nullptr, nullptr},
};

namespace {
// setting_count rows, then the end row: code that walks the table and code that sizes
// things by the count agree.
constexpr bool table_matches_count() {
    for (int32_t i = 0; i < setting_count; ++i)
        if (!setting_table[i].value)
            return false;
    return setting_table[setting_count].value == nullptr;
}
static_assert(table_matches_count(), "setting_count must be the rows before the end row");
} // namespace

namespace {
struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

void apply_line(const std::string& line) {
    if (line.empty() || line[0] == '#')
        return;
    // A NUL byte ends the line's text.
    LineWords words(std::string_view(line.c_str()));
    std::string key, value;
    if (!words.next(key) || !words.next(value))
        return;
    for (const SettingSpec* row = setting_table; row->value; ++row) {
        if (key != row->key)
            continue;
        if (value == "yes")
            *row->value = true;
        else if (value == "no")
            *row->value = false;
        return;
    }
}

constexpr char settings_file_name[] = "/.trelk.cfg";
// The game writes one short line. Past this much, the file is no settings file of ours (a
// link to a device that never ends, say), and reading on would fill the memory or never end.
constexpr long longest_settings_file = 64 * 1024;
constexpr size_t longest_path = 1023; // what format_string holds
} // namespace

std::string settings_path() {
    const char* home = std::getenv("HOME");
    // A path cut short would name some other file, to be read and overwritten.
    if (!home || std::strlen(home) + std::strlen(settings_file_name) > longest_path)
        return std::string();
    return format_string("%s%s", home, settings_file_name);
}

void load_settings() {
    std::puts("load_settings()");
    std::string path = settings_path();
    if (path.empty()) {
        std::fputs(std::getenv("HOME")
                       ? "WARNING: HOME is too long - default settings are used and not saved\n"
                       : "WARNING: HOME is not set - default settings are used and not saved\n",
                   stderr);
        return;
    }
    std::printf("  settings file: %s\n", path.c_str());
    File file(std::fopen(path.c_str(), "rb"));
    if (!file)
        return;
    std::string line;
    int c;
    long bytes = 0;
    while ((c = std::fgetc(file.get())) != EOF) {
        if (++bytes > longest_settings_file) {
            std::fprintf(stderr, "WARNING: %s is longer than 64 KiB; the rest is ignored\n",
                         path.c_str());
            return;
        }
        if (c == '\n') {
            apply_line(line);
            line.clear();
        } else {
            line.push_back(static_cast<char>(c));
        }
    }
    apply_line(line);
}

void save_settings() {
    std::string path = settings_path();
    if (path.empty())
        return;
    // Write beside the old file and rename over it, so that a crash or a full disk
    // never leaves half a settings file behind.
    std::string temporary = path + ".tmp";
    bool ok = false;
    if (File file{std::fopen(temporary.c_str(), "wb")}) {
        ok = true;
        for (const SettingSpec* row = setting_table; row->value; ++row)
            ok =
                ok && std::fprintf(file.get(), "%s %s\n", row->key, *row->value ? "yes" : "no") > 0;
        ok = std::fflush(file.get()) == 0 && ok;
        ok = std::fclose(file.release()) == 0 && ok;
    }
    if (ok && std::rename(temporary.c_str(), path.c_str()) == 0)
        return;
    std::remove(temporary.c_str());
    std::fprintf(stderr, "WARNING: Unable to save settings to %s\n", path.c_str());
}

void apply_setting(const SettingSpec& row, bool value) {
    *row.value = value;
    if (row.changed)
        row.changed(value);
}
