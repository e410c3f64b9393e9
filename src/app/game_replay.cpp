#include "app/game_replay.h"

#include "app/play_input.h"
#include "base/data_folder.h"
#include "base/format.h"
#include "platform/run_environment.h"
#include "replay/recorder.h"
#include "screens/highscore_screen.h"
#include "turning/live_game.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <system_error>

namespace {
// The file of a game that started at `start_time`: its UTC time in the name, and a number
// after it when another game started in the same second.
std::string free_replay_path(const std::string& folder, int64_t start_time) {
    const std::time_t t = static_cast<std::time_t>(start_time);
    std::tm utc{};
    gmtime_r(&t, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    const std::string base = folder + "/karvelon-" + stamp;
    std::string path = base + ".kvr";
    std::error_code ignored;
    for (int n = 2; std::filesystem::exists(path, ignored) && n < 1000; ++n)
        path = format_string("%s-%d.kvr", base.c_str(), n);
    return path;
}

std::string write_replay_file(const ReplayFile& replay) {
    const std::vector<uint8_t> bytes = write_replay(replay);
    // The high-score screen sends the game's replay with its score, also when the folder
    // cannot take it.
    highscore_state.game_replay.assign(bytes.begin(), bytes.end());

    const std::string folder = replay_folder();
    std::error_code made;
    if (!folder.empty())
        std::filesystem::create_directories(folder, made);
    std::string error;
    if (folder.empty()) {
        error = "neither XDG_DATA_HOME nor HOME names a folder to keep it in";
    } else if (made) {
        error = folder + ": " + made.message();
    } else {
        const std::string path = free_replay_path(folder, replay.start_time);
        if (write_file_atomically(path, bytes, error)) {
            std::printf("replay saved: %s\n", path.c_str());
            std::fflush(stdout);
            return path;
        }
    }
    std::fprintf(stderr, "WARNING: replay not saved: %s\n", error.c_str());
    return "";
}
} // namespace

std::string replay_folder() {
    const std::string folder = game_data_folder();
    return folder.empty() ? folder : folder + "/replays";
}

void start_game_replay(uint64_t seed) {
    highscore_state.game_replay.clear();
    // A game whose time came from the test seam says so: slow motion is one variable away.
    start_game_recording(seed, static_cast<int64_t>(std::time(nullptr)), fixed_frame_step() >= 0);
}

std::string save_game_replay() {
    if (!recording_game())
        return "";
    return write_replay_file(finish_recorded_replay(game, false));
}

std::string save_replay_of_closed_game() {
    if (!recording_game())
        return "";
    // The step being gathered ends the replay: its actions happened, its update did not.
    return write_replay_file(
        finish_recorded_replay(game, true, recording_level() ? &live_step : nullptr));
}
