#include "replay_check.h"

#include "replay/verifier.h"

namespace {
bool starts_with(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

// The reader's fault for data that would unpack beyond the cap.
bool unpacks_too_far(const std::string& reason) {
    return reason.find("beyond") != std::string::npos &&
           reason.find("bytes unpacked") != std::string::npos;
}
} // namespace

// The replay library re-runs the game on this process's simulation; the CPU budget is the
// worker process's (the kernel ends it), so the verifier's own CPU limit stays off here.
ReplayCheck check_replay(std::string_view file, size_t max_unpacked) {
    VerifyLimits limits;
    limits.read.max_unpacked_bytes = max_unpacked;
    VerifyResult result =
        verify_replay(reinterpret_cast<const uint8_t*>(file.data()), file.size(), limits);

    ReplayCheck check;
    if (!result.ok) {
        check.verdict = unpacks_too_far(result.reason) ? ReplayCheck::Verdict::too_large
                                                       : ReplayCheck::Verdict::refused;
        // A replay of another build says so first, for the player who sent it.
        if (starts_with(result.reason, "played with other level and tool tables") ||
            starts_with(result.reason, "replay format version"))
            check.reason = "replay from another version: " + result.reason;
        else if (check.verdict == ReplayCheck::Verdict::too_large)
            check.reason = "replay too large when unpacked: " + result.message;
        else if (result.level > 0)
            check.reason = "replay diverges in level " + std::to_string(result.level) + ": " +
                           result.message;
        else
            check.reason = "damaged replay: " + result.message;
        return check;
    }
    // A game closed in the middle, or left with Escape, never reached the high-score screen.
    if (result.closed || (!result.levels.empty() && result.levels.back().left)) {
        check.verdict = ReplayCheck::Verdict::refused;
        check.reason = "replay of a game that was not played to its end";
        return check;
    }
    check.verdict = ReplayCheck::Verdict::verified;
    check.money = result.final_money;
    check.cheat_used = result.cheat_used;
    check.shop_used = result.shop_used;
    for (const LevelResult& level : result.levels)
        check.levels.push_back({level.level + 1, level.money, level.piece_scores});
    return check;
}
