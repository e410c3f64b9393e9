#pragma once

#include "replay/replay_format.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

// Re-runs a recorded game through the simulation alone (no window, no sound device) and
// checks it against what was recorded: every action possible when it was taken, every
// piece paid as recorded, and each level's money and state hash.
//
// It plays on the simulation's state of this process (and puts the simulation's hooks
// back afterwards), so one verification runs at a time in a process; a server verifying
// several at once runs each in a process of its own.

struct VerifyLimits {
    ReplayReadLimits read;      // unpacked size and frames
    double max_cpu_seconds = 0; // of this thread; 0 = no limit
    // Set from another thread to stop the verification at the next check.
    const std::atomic<bool>* stop = nullptr;
};

struct LevelResult {
    int32_t level = 0; // index in the level table
    std::vector<int32_t> piece_scores;
    int32_t money = 0; // after the level
    bool passed = false;
    bool left = false;   // Escape or q
    bool closed = false; // the window closed during the level
};

struct VerifyResult {
    bool ok = false;
    // On failure: where (level number from 1 and frame from 0, -1 where none applies) and
    // why, and the whole message "level L frame N: reason".
    int32_t level = -1;
    int64_t frame = -1;
    std::string reason;
    std::string message;

    std::string game_version;
    uint64_t seed = 0;
    int64_t start_time = 0;
    std::vector<LevelResult> levels;
    int32_t final_money = 0;
    bool cheat_used = false;
    bool shop_used = false;
    bool closed = false; // the game was closed in the middle
    uint64_t frames = 0;
};

VerifyResult verify_replay(const uint8_t* data, size_t size, const VerifyLimits& limits = {});

// The report of a verified game: one line per level, then the final line.
std::string verify_report(const VerifyResult& result);
