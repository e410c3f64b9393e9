#include "replay_check.h"

// ---------------------------------------------------------------------------------------
// TO CONNECT AT MERGE: the replay reader and the re-run live in the simulation's replay
// library (karvelon-verify's code). Until this server links it, check_replay refuses every
// replay with a plain reason and replay_checker_built() says false, so that the tests
// that need a real replay skip with a message instead of failing.
//
// The body to write: read `file` with the replay reader, capping what zlib unpacks at
// `max_unpacked` (a bomb: Verdict::too_large, "replay larger than N bytes unpacked");
// refuse another format or game version, or other level and tool tables
// ("replay from another version"); re-run every level, comparing its state hash
// ("replay diverges in level L"); fill `levels` (money after each level, each piece's
// score), `money`, `cheat_used` (F1 or F2 pressed) and `shop_used`. Every other fault of
// the file is Verdict::refused with the reader's one-line reason. The CPU budget is not
// this function's business: the worker process that calls it is killed when it is spent.
// ---------------------------------------------------------------------------------------

ReplayCheck check_replay(std::string_view file, size_t max_unpacked) {
    (void)file;
    (void)max_unpacked;
    ReplayCheck check;
    check.verdict = ReplayCheck::Verdict::refused;
    check.reason = "this server cannot check replays yet";
    return check;
}

bool replay_checker_built() {
    return false;
}
