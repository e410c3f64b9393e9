/*
 * Loads the player's best replay of a level through ghost_hooks, plays it forward a bounded slice
 * of wall time each frame, and gives the drawing code the ghost's profile at the level's present
 * time and piece. start_ghost fills the shared ghost_state; advance_ghost, ghost_profile_now and
 * toggle_ghost read it, and stop_ghost empties it. A read or replay failure prints a warning to
 * stderr and drops the ghost.
 */
#include "app/ghost.h"

#include "replay/ghost_run.h"
#include "resources/settings.h"
#include "screens/window_keys.h"
#include "turning/live_game.h"
#include "turning/play_state.h"
#include "turning/progress.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

GhostHooks ghost_hooks;
GhostState ghost_state;

namespace {
// A replay of a whole game is some ten kilobytes; anything far bigger is no replay.
constexpr std::streamsize max_replay_file = 64 << 20;
// Recorded steps played between two looks at the clock, and the time a frame may spend.
constexpr int64_t steps_per_look = 256;
constexpr std::chrono::microseconds time_per_frame{3000};

// Opening at the end makes tellg the file size; empty files and ones over 64 MiB are refused
// before any allocation, then the read starts again from byte 0.
bool read_replay_file(const std::string& path, std::vector<uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return false;
    const std::streamsize size = in.tellg();
    if (size <= 0 || size > max_replay_file)
        return false;
    bytes.resize(static_cast<size_t>(size));
    in.seekg(0);
    return static_cast<bool>(in.read(reinterpret_cast<char*>(bytes.data()), size));
}

// Walks setting_table to its row with a null value, looking for the row bound to show_ghost;
// without it, toggle_ghost shows its note and changes nothing.
const SettingSpec* ghost_setting() {
    for (const SettingSpec* row = setting_table; row->value; ++row)
        if (row->value == &show_ghost)
            return row;
    return nullptr;
}
} // namespace

void start_ghost(int32_t level) {
    // Cleared first, so a failed load never leaves another level's run behind.
    stop_ghost();
    if (!ghost_hooks.best_level_run)
        return;
    const std::optional<std::string> path = ghost_hooks.best_level_run(level);
    if (!path || path->empty())
        return;
    std::vector<uint8_t> bytes;
    if (!read_replay_file(*path, bytes)) {
        std::fprintf(stderr, "WARNING: best run not shown: cannot read %s\n", path->c_str());
        return;
    }
    ghost_state.run = std::make_unique<GhostRun>(bytes.data(), bytes.size(), level);
    // Kept so ghost_profile_now shows nothing once the level index differs.
    ghost_state.level = level;
    if (ghost_state.run->failed()) {
        std::fprintf(stderr, "WARNING: best run not shown: %s: %s\n", path->c_str(),
                     ghost_state.run->error().c_str());
        stop_ghost();
    }
}

void advance_ghost() {
    GhostRun* run = ghost_state.run.get();
    if (!run || run->done() || run->failed())
        return;
    const auto start = std::chrono::steady_clock::now();
    // Plays chunks of 256 steps until advance returns true or 3 ms have passed; at least one chunk
    // runs each call.
    while (!run->advance(steps_per_look) &&
           std::chrono::steady_clock::now() - start < time_per_frame) {
    }
    if (run->failed()) {
        std::fprintf(stderr, "WARNING: best run not shown: %s\n", run->error().c_str());
        stop_ghost();
    }
}

void stop_ghost() {
    ghost_state = GhostState{};
}

const float* ghost_profile_now() {
    const GhostRun* run = ghost_state.run.get();
    if (!show_ghost || !run || run->failed() || ghost_state.level != game.progress.level_index ||
        !game.progress.current_level ||
        game.play.piece_index >= piece_count(*game.progress.current_level))
        return nullptr;
    // The level's elapsed time: with a limit of 60 and 45.5 left, the ghost is sampled at 14.5.
    const float time =
        static_cast<float>(game.progress.current_level->time_limit) - game.progress.time_left;
    return ghost_profile_at(run->track(), time, game.play.piece_index);
}

void toggle_ghost() {
    if (const SettingSpec* row = ghost_setting())
        apply_setting(*row, !show_ghost);
    // Said at once, also when there is nothing to show: the key did something.
    if (!show_ghost)
        show_screen_note("Your best run hidden (G)");
    else if (ghost_state.run)
        show_screen_note("Your best run shown (G)");
    else
        show_screen_note("No best run of this level yet (G)");
}
