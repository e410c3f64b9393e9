/*
 * Works out where the game's data lives and reads the variables that steer a run. data_directory
 * takes KARVELON_DATA when set; otherwise it asks data_search_places for candidate folders and
 * find_data_directory for the first one that holds Karvelon.dat, and data_file appends a name to
 * that folder. fixed_frame_step and seed_random each parse and check their own variable, throwing
 * a runtime_error that names the variable when a set value does not read. Through
 * environment_value, an empty variable counts as unset everywhere.
 */
#include "platform/run_environment.h"

#include "base/format.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <stdexcept>
#include <unistd.h>

// The installed data folder comes from the build's install prefix; the same folder as seen
// from the game's own folder finds it when the install went under another prefix.
#ifndef KARVELON_INSTALLED_DATA_DIR
#define KARVELON_INSTALLED_DATA_DIR "/usr/share/games/karvelon"
#endif
#ifndef KARVELON_DATA_DIR_FROM_GAME
#define KARVELON_DATA_DIR_FROM_GAME "../share/games/karvelon"
#endif
constexpr const char* old_data_directory = "/opt/Karvelon";

// A variable that is set but empty counts as unset, so KARVELON_SEED= falls back to the clock
// instead of failing.
static const char* environment_value(const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value ? value : nullptr;
}

// Strips every trailing slash but keeps a lone root: "/data//" becomes "/data", and "/" stays "/".
static std::string without_trailing_slash(std::string directory) {
    while (directory.size() > 1 && directory.back() == '/')
        directory.pop_back();
    return directory;
}

// The folder of the running executable, empty when the system does not say.
static std::string executable_directory() {
    char path[4096];
    // readlink writes no terminating null, so the string is built from the returned length; -1 or
    // 0 gives the empty folder.
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return std::string();
    std::string executable(path, static_cast<size_t>(length));
    // Keeps everything before the last slash: "/usr/games/game" gives "/usr/games".
    return executable.substr(0, executable.rfind('/'));
}

std::vector<std::string> data_search_places() {
    std::vector<std::string> places{KARVELON_INSTALLED_DATA_DIR};
    const std::string game_folder = executable_directory();
    if (!game_folder.empty()) {
        std::error_code error;
        // weakly_canonical folds the "..", so a game run from the installed prefix yields the
        // first place again and it is not listed twice; a resolution error just drops this
        // candidate.
        std::filesystem::path beside = std::filesystem::weakly_canonical(
            game_folder + "/" + KARVELON_DATA_DIR_FROM_GAME, error);
        if (!error && beside != places[0])
            places.push_back(beside.string());
    }
    places.push_back(old_data_directory);
    return places;
}

std::string find_data_directory(const std::vector<std::string>& places) {
    std::string looked;
    for (const std::string& place : places) {
        std::string directory = without_trailing_slash(place);
        // F_OK only asks that the file exists, not that it can be read.
        if (access((directory + "/Karvelon.dat").c_str(), F_OK) == 0)
            return directory;
        // Collects the folders tried as "a, b, c" for the error message.
        looked += (looked.empty() ? "" : ", ") + directory;
    }
    throw std::runtime_error("No game data: Karvelon.dat is in none of " + looked +
                             " (KARVELON_DATA names the folder that holds it)");
}

std::string data_directory() {
    // The variable is taken as given, without checking that Karvelon.dat is there.
    if (const char* value = environment_value("KARVELON_DATA"))
        return without_trailing_slash(value);
    return find_data_directory(data_search_places());
}

std::string data_file(const char* name) {
    return data_directory() + "/" + name;
}

float fixed_frame_step() {
    const char* value = environment_value("KARVELON_FIXED_DT");
    if (!value)
        return -1;
    char* end = nullptr;
    // strtod sets errno only on failure, so it is cleared first.
    errno = 0;
    double step = std::strtod(value, &end);
    // *end rejects trailing text such as "0.1s" and an empty parse; the negated range test also
    // rejects NaN, since every comparison with NaN is false.
    if (errno != 0 || *end != '\0' || !(step >= 0 && step <= 0.2))
        throw std::runtime_error(format_string(
            "KARVELON_FIXED_DT must be a number of seconds from 0 to 0.2, not \"%s\"", value));
    return static_cast<float>(step);
}

void seed_random() {
    const char* value = environment_value("KARVELON_SEED");
    if (!value) {
        // The time has one-second resolution, so two runs started in the same second get the same
        // sequence.
        std::srand(static_cast<unsigned>(std::time(nullptr)));
        return;
    }
    char* end = nullptr;
    errno = 0;
    unsigned long long seed = std::strtoull(value, &end, 10);
    // strtoull accepts a leading minus and wraps it to a large value, so a value starting with '-'
    // is refused; the upper bound keeps the seed within 32 bits.
    if (errno != 0 || *end != '\0' || value[0] == '-' || seed > 0xFFFFFFFFull)
        throw std::runtime_error(format_string(
            "KARVELON_SEED must be a whole number from 0 to 4294967295, not \"%s\"", value));
    std::srand(static_cast<unsigned>(seed));
}
