#pragma once

#include "replay/replay_runner.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

// Re-runs a recorded game through the simulation alone (no window, no sound device) and
// checks it against what was recorded (ReplayRunner). Each verification plays on a
// simulation of its own.

struct VerifyLimits {
    ReplayReadLimits read;      // unpacked size and steps
    double max_cpu_seconds = 0; // of this thread; 0 = no limit
    // Set from another thread to stop the verification at the next check.
    const std::atomic<bool>* stop = nullptr;
};

struct VerifyResult {
    bool ok = false;
    // On failure: why, as a code and in words, where (level number from 1 and step from 0,
    // -1 where none applies), and the whole message "level L step N: reason".
    ReplayFault fault = ReplayFault::none;
    int32_t level = -1;
    int64_t step = -1;
    std::string reason;
    std::string message;

    uint16_t format_version = 0;
    bool paced = false; // the game's time was paced by the test seam
    std::string game_version;
    uint64_t seed = 0;
    int64_t start_time = 0;
    std::vector<LevelResult> levels;
    int32_t final_money = 0;
    bool cheat_used = false;
    bool shop_used = false;
    bool closed = false; // the game was closed in the middle
    uint64_t steps = 0;
};

VerifyResult verify_replay(const uint8_t* data, size_t size, const VerifyLimits& limits = {});

// The report of a verified game: one line per level, then the final line.
std::string verify_report(const VerifyResult& result);
