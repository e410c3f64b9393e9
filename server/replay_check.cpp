#include "replay_check.h"

#include "replay/verifier.h"

// The replay library re-runs the game on this process's simulation; the CPU budget is the
// worker process's (the kernel ends it), so the verifier's own CPU limit stays off here.
ReplayCheck check_replay(std::string_view file, size_t max_unpacked, bool accept_paced) {
    VerifyLimits limits;
    limits.read.max_unpacked_bytes = max_unpacked;
    VerifyResult result =
        verify_replay(reinterpret_cast<const uint8_t*>(file.data()), file.size(), limits);

    ReplayCheck check;
    if (!result.ok) {
        check.verdict = result.fault == ReplayFault::too_large ? ReplayCheck::Verdict::too_large
                                                               : ReplayCheck::Verdict::refused;
        switch (result.fault) {
        case ReplayFault::other_tables:
            // A replay of another build says so first, for the player who sent it.
            check.reason = "replay from another version: " + result.reason;
            break;
        case ReplayFault::too_large:
            check.reason = "replay too large when unpacked: " + result.message;
            break;
        case ReplayFault::diverges:
        case ReplayFault::unfinished:
            check.reason = result.level > 0
                               ? "replay diverges in level " + std::to_string(result.level) + ": " +
                                     result.message
                               : "replay diverges: " + result.message;
            break;
        default:
            check.reason = "damaged replay: " + result.message;
            break;
        }
        return check;
    }
    // A game of the first format chose the length of its own frames, so its score depends
    // on them: it still plays back, but earns no new place on the list.
    if (result.format_version < replay_format_version) {
        check.verdict = ReplayCheck::Verdict::refused;
        check.reason = "replay from another version: replay format version " +
                       std::to_string(result.format_version) + ", scores need version " +
                       std::to_string(replay_format_version);
        return check;
    }
    // A game whose time came from KARVELON_FIXED_DT may have been played in slow motion.
    if (result.paced && !accept_paced) {
        check.verdict = ReplayCheck::Verdict::refused;
        check.reason = "replay of a game paced by KARVELON_FIXED_DT, not by the clock: such games "
                       "are for tests";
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
