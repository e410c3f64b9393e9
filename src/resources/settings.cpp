#include "resources/settings.h"

#include "base/atomic_file.h"
#include "base/format.h"
#include "base/text.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

bool music_enabled = true;
bool pause_on_focus_loss = true;
bool show_hints = true;
bool fullscreen_chosen = true;
bool show_ghost = true;
int32_t effects_volume = 100;
int32_t music_volume = 100;
int32_t window_width = 1024;
int32_t window_height = 768;
int32_t levels_finished = 0;
SettingsHooks settings_hooks;

namespace {
// Music switched off falls silent at once; switched on, it waits for the next tune.
void music_changed(bool on) {
    if (!on && settings_hooks.stop_music)
        settings_hooks.stop_music();
}

void fullscreen_changed(bool on) {
    if (settings_hooks.set_fullscreen)
        settings_hooks.set_fullscreen(on);
}

void volume_changed(int32_t) {
    if (settings_hooks.set_volumes)
        settings_hooks.set_volumes(effects_volume, music_volume);
}
} // namespace

constexpr SettingSpec setting_table[setting_count + 1] = {
    {&music_enabled, "music", "Music enabled", music_changed},
    {&pause_on_focus_loss, "pause_on_focus_loss", "Pause when the window loses focus", nullptr},
    {&show_hints, "hints", "Show hints", nullptr},
    {&fullscreen_chosen, "fullscreen", "Full screen (F11)", fullscreen_changed},
    {&show_ghost, "ghost", "Show the best run (G)", nullptr},
    {nullptr, nullptr, nullptr, nullptr},
};

constexpr NumberSettingSpec number_setting_table[number_setting_count + 1] = {
    {&effects_volume, "effects_volume", 0, 100, 10, volume_changed},
    {&music_volume, "music_volume", 0, 100, 10, volume_changed},
    {&window_width, "window_width", 320, 16384, 1, nullptr},
    {&window_height, "window_height", 240, 16384, 1, nullptr},
    {&levels_finished, "levels_finished", 0, 1000000, 1, nullptr},
    {nullptr, nullptr, 0, 0, 0, nullptr},
};
static_assert(number_setting_table[number_setting_count].value == nullptr);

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

// A whole number in the row's range and on its steps, or false.
bool read_number(const NumberSettingSpec& row, const std::string& text, int32_t& out) {
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno != 0 || value < row.low || value > row.high ||
        (value - row.low) % row.step != 0)
        return false;
    out = static_cast<int32_t>(value);
    return true;
}

void apply_line(const std::string& line) {
    if (line.empty() || line[0] == '#')
        return;
    // A NUL byte ends the line's text.
    LineWords words(std::string_view(line.c_str()));
    std::string key, value;
    if (!words.next(key) || !words.next(value))
        return;
    if (const NumberSettingSpec* row = find_number_setting(key.c_str())) {
        if (!read_number(*row, value, *row->value))
            std::fprintf(stderr, "WARNING: settings: %s %s is not a value of %s; ignored\n",
                         key.c_str(), value.c_str(), key.c_str());
        return;
    }
    for (const SettingSpec* row = setting_table; row->value; ++row) {
        if (key != row->key)
            continue;
        if (value == "yes")
            *row->value = true;
        else if (value == "no")
            *row->value = false;
        else
            std::fprintf(stderr, "WARNING: settings: %s %s is not yes or no; ignored\n",
                         key.c_str(), value.c_str());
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

namespace {
std::string reason(int error) {
    return std::strerror(error);
}

// Opens the settings file for reading when it is a regular file (through links). A FIFO
// would block the start until something wrote to it, a device may never end; those, and
// files that cannot be opened for another reason than being absent, are a warning.
File open_settings_file(const std::string& path) {
    // Opening without waiting: a FIFO with no writer would otherwise hold the open.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT)
            std::fprintf(stderr,
                         "WARNING: Unable to read settings from %s: %s - default settings are "
                         "used\n",
                         path.c_str(), reason(errno).c_str());
        return nullptr;
    }
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        std::fprintf(stderr, "WARNING: %s is not a regular file - default settings are used\n",
                     path.c_str());
        return nullptr;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    File file(::fdopen(fd, "rb"));
    if (!file)
        ::close(fd);
    return file;
}
} // namespace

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
    File file = open_settings_file(path);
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
    if (std::ferror(file.get())) {
        std::fprintf(stderr, "WARNING: Unable to read settings from %s: %s - the rest is ignored\n",
                     path.c_str(), reason(errno).c_str());
        return;
    }
    apply_line(line);
}

namespace {
// Where the settings go: the settings path, or the regular file a link there points to
// (a player who keeps the file elsewhere keeps the link). Anything else is no place to
// write over: a link to /dev/null that keeps nothing, a FIFO, a folder. Empty, with the
// reason, when there is no such place.
std::string save_target(const std::string& path, std::string& why) {
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0)
        return path; // no file yet (or the folder is missing, which the write reports)
    if (S_ISREG(info.st_mode))
        return path;
    if (S_ISLNK(info.st_mode)) {
        std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr),
                                                         &std::free);
        if (!real) {
            why = reason(errno);
            return std::string();
        }
        if (::stat(real.get(), &info) == 0 && S_ISREG(info.st_mode))
            return real.get();
    }
    why = "not a regular file";
    return std::string();
}
} // namespace

void save_settings() {
    std::string path = settings_path();
    if (path.empty())
        return;
    std::string text;
    for (const SettingSpec* row = setting_table; row->value; ++row)
        text += format_string("%s %s\n", row->key, *row->value ? "yes" : "no");
    for (const NumberSettingSpec* row = number_setting_table; row->value; ++row)
        text += format_string("%s %d\n", row->key, *row->value);
    // A crash or a full disk never leaves half a settings file behind: the old one stays
    // until the new one is whole.
    std::string why;
    const std::string target = save_target(path, why);
    if (!target.empty())
        if (const int failure = write_file_atomically(target, text))
            why = reason(failure);
    if (!why.empty())
        std::fprintf(stderr, "WARNING: Unable to save settings to %s: %s\n", path.c_str(),
                     why.c_str());
}

void apply_setting(const SettingSpec& row, bool value) {
    *row.value = value;
    if (row.changed)
        row.changed(value);
}

void apply_number_setting(const NumberSettingSpec& row, int32_t value) {
    *row.value = std::clamp(value, row.low, row.high);
    if (row.changed)
        row.changed(*row.value);
}

const NumberSettingSpec* find_number_setting(const char* key) {
    for (const NumberSettingSpec* row = number_setting_table; row->value; ++row)
        if (std::strcmp(key, row->key) == 0)
            return row;
    return nullptr;
}
