#pragma once

#include "replay_result.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// What re-running a replay found.
struct ReplayCheck {
    enum class Verdict {
        verified,  // complete, every state hash matched, played with this server's tables
        refused,   // damaged, diverging, from another version...: `reason` says which
        too_large, // it unpacks to more than the cap
        too_slow,  // it took more CPU time than the budget
        failed,    // the check itself broke down (a fault of the server, not the replay)
    };
    Verdict verdict = Verdict::failed;
    std::string reason; // one line, for the player, when not verified
    int32_t money = 0;  // the money the game ended with, as the server computed it
    bool cheat_used = false;
    bool shop_used = false;
    std::vector<LevelRecord> levels; // one per level played, in order
};

// Reads a replay file and re-runs its game through the simulation with this server's own
// level and tool tables, comparing each level's state hash: verified only when the file is
// complete and everything matches. Never unpacks more than `max_unpacked` bytes (a
// compression bomb is too_large). Runs in the process that calls it and uses the
// simulation's state, so one call at a time per process: the server runs each check in a
// worker process of its own (replay_worker.h).
// Games of the first replay format and games paced by KARVELON_FIXED_DT (unless
// `accept_paced`, for tests) are refused: they play back, but prove no score.
ReplayCheck check_replay(std::string_view file, size_t max_unpacked, bool accept_paced = false);
