/*
 * Plays a replay to its end through one ReplayRunner and turns the outcome into a VerifyResult.
 * The replay's header fields are copied before any step is played, so a refused replay still
 * reports them. Between advances the loop checks an outside stop flag and a CPU budget; either one
 * ends the run with a fault placed at the runner's current level and step. verify_report formats a
 * result's levels and totals for printing.
 */
#include "replay/verifier.h"

#include "base/format.h"

#include <ctime>

namespace {
// Counts only this thread's CPU time, so time spent waiting or on other threads does not use up
// the budget.
double thread_cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

void take_fault(VerifyResult& result, const ReplayRunner& run) {
    result.ok = false;
    result.fault = run.fault();
    result.level = run.fault_level();
    result.step = run.fault_step();
    result.reason = run.reason();
    result.message = run.message();
}

// The runner has not failed here, so the place is read from its current section: a table index of
// 4 at step 17 becomes "level 5 step 17: reason".
void stop_with(VerifyResult& result, const ReplayRunner& run, ReplayFault fault,
               const std::string& reason) {
    result.ok = false;
    result.fault = fault;
    const LevelSection* section = run.section();
    result.level = section ? section->level + 1 : -1;
    result.step = section ? int64_t(run.step_in_level()) : -1;
    result.reason = reason;
    result.message = section ? format_string("level %d step %lld: %s", int(result.level),
                                             static_cast<long long>(result.step), reason.c_str())
                             : reason;
}
} // namespace

VerifyResult verify_replay(const uint8_t* data, size_t size, const VerifyLimits& limits) {
    VerifyResult result;
    ReplayRunner run(data, size, limits.read);
    const ReplayFile& replay = run.replay();
    result.format_version = replay.format_version;
    result.paced = replay.paced;
    result.game_version = replay.game_version;
    result.seed = replay.seed;
    result.start_time = replay.start_time;
    // The clock is read only when there is a limit to check it against.
    const double cpu_start = limits.max_cpu_seconds > 0 ? thread_cpu_seconds() : 0;
    for (uint64_t n = 0; !run.over(); ++n) {
        // Checks run at n = 0, 256, 512 and so on, so a stop or timeout is noticed at most 255
        // advances late.
        if ((n & 255) == 0) {
            if (limits.stop && limits.stop->load(std::memory_order_relaxed)) {
                stop_with(result, run, ReplayFault::stopped, "the verification was stopped");
                return result;
            }
            if (limits.max_cpu_seconds > 0 &&
                thread_cpu_seconds() - cpu_start > limits.max_cpu_seconds) {
                stop_with(result, run, ReplayFault::too_slow,
                          format_string("the verification took more than %g s of CPU",
                                        limits.max_cpu_seconds));
                return result;
            }
        }
        run.advance();
    }
    // Levels and step count are copied before the fault check, so a failed result still lists the
    // levels that finished.
    result.levels = run.levels();
    result.steps = run.steps_played();
    if (run.failed()) {
        take_fault(result, run);
        return result;
    }
    result.closed = replay.end == GameEnd::closed;
    result.final_money = run.sim().progress.money;
    result.cheat_used = run.sim().session.cheat_used;
    result.shop_used = run.sim().session.shop_used;
    result.ok = true;
    return result;
}

std::string verify_report(const VerifyResult& r) {
    std::string text;
    for (const LevelResult& level : r.levels) {
        std::string scores;
        for (int32_t s : level.piece_scores)
            scores += format_string("%s%d", scores.empty() ? "" : " ", int(s));
        // A closed window outranks leaving, and leaving outranks passing.
        const char* how = level.closed   ? "closed"
                          : level.left   ? "left"
                          : level.passed ? "passed"
                                         : "failed";
        text += format_string("level %d: pieces %s, money %d, %s\n", int(level.level + 1),
                              scores.c_str(), int(level.money), how);
    }
    text += format_string("final money %d, cheat %s, shop %s%s\n", int(r.final_money),
                          r.cheat_used ? "used" : "not used", r.shop_used ? "used" : "not used",
                          r.closed ? ", game closed in the middle" : "");
    return text;
}
