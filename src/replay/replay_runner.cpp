/*
 * Plays a replay file back through the game's simulation and checks, step by step, that the game
 * does what the file recorded. Construction reads the file, checks its tables hash and begins the
 * game from the recorded seed. After that, each advance call moves a small state machine one event
 * forward: it begins the next level, plays one decoded step, closes a level against its recorded
 * money and state hash, and finally checks the end of the game. Every mismatch goes through fail,
 * which leaves the runner in the failed state with a fault kind, a reason and the level and step
 * where it happened. Later calls keep returning the fault.
 */
#include "replay/replay_runner.h"

#include "base/format.h"
#include "base/version.h"
#include "turning/level_results.h"
#include "turning/particles.h"
#include "turning/play_frame.h"
#include "turning/progress.h"

namespace {
// The comparison is in order: the same payments listed in a different order count as different.
bool same_payments(const std::vector<PiecePaid>& a, const std::vector<PiecePaid>& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].piece != b[i].piece || a[i].amount != b[i].amount)
            return false;
    return true;
}

// Pieces are shown counted from 1. For example, {piece 0 paying 5, piece 2 paying -3} reads "piece
// 1 5, piece 3 -3".
std::string payments_text(const std::vector<PiecePaid>& paid) {
    if (paid.empty())
        return "none";
    std::string text;
    for (const PiecePaid& p : paid)
        text += format_string("%spiece %d %d", text.empty() ? "" : ", ", int(p.piece) + 1,
                              int(p.amount));
    return text;
}

// The reader's refusal of data that would unpack beyond its cap.
bool unpacks_too_far(const std::string& reason) {
    // This depends on the text of read_replay's limit message. If that text changes, an oversized
    // file is reported as damaged instead of too large.
    return reason.find("bytes unpacked") != std::string::npos;
}
} // namespace

// The runner owns a fresh simulation here, with effects turned off.
ReplayRunner::ReplayRunner(const uint8_t* data, size_t size, const ReplayReadLimits& limits)
    : owned_(std::make_unique<SimulationState>()), sim_(owned_.get()) {
    sim_->effects = false;
    open(data, size, limits);
}

// The caller's simulation is used, with its effects setting left as the caller set it.
ReplayRunner::ReplayRunner(const uint8_t* data, size_t size, SimulationState& sim,
                           const ReplayReadLimits& limits)
    : sim_(&sim) {
    open(data, size, limits);
}

// If the file cannot be read or its tables differ, the runner fails with no level or step (-1,
// -1), and the game is never begun.
void ReplayRunner::open(const uint8_t* data, size_t size, const ReplayReadLimits& limits) {
    try {
        replay_ = read_replay(data, size, limits);
    } catch (const ReplayError& e) {
        const std::string reason = e.what();
        fail(unpacks_too_far(reason) ? ReplayFault::too_large : ReplayFault::damaged, reason, -1,
             -1);
        return;
    }
    if (replay_.tables_hash != tables_hash()) {
        fail(ReplayFault::other_tables,
             format_string("played with other level and tool tables (game version %s, this is %s)",
                           replay_.game_version.c_str(), game_version),
             -1, -1);
        return;
    }
    begin_game(*sim_, replay_.seed);
}

ReplayRunner::~ReplayRunner() = default;

// The prefix of the message depends on what is known. For example, level 2 and step 17 give "level
// 2 step 17: reason", level 2 with step -1 gives "level 2: reason", and otherwise the reason
// stands alone.
ReplayRunner::Event ReplayRunner::fail(ReplayFault fault, const std::string& reason, int32_t level,
                                       int64_t step) {
    state_ = State::failed;
    fault_ = fault;
    reason_ = reason;
    fault_level_ = level;
    fault_step_ = step;
    if (level >= 1 && step >= 0)
        message_ = format_string("level %d step %lld: %s", int(level), static_cast<long long>(step),
                                 reason.c_str());
    else if (level >= 1)
        message_ = format_string("level %d: %s", int(level), reason.c_str());
    else
        message_ = reason;
    clear_particles(*sim_);
    return Event::fault;
}

// One event per call. Once the runner is over or failed, every later call repeats the same event.
ReplayRunner::Event ReplayRunner::advance() {
    switch (state_) {
    case State::before_level:
        return begin_next_level();
    case State::in_level:
        return play_step_of_level();
    case State::after_levels:
        return end_game();
    case State::over:
        return Event::game_ends;
    case State::failed:
        return Event::fault;
    }
    return Event::fault;
}

// Also stops at a fault or at the end of the game, so the loop cannot run forever once nothing
// more can happen.
ReplayRunner::Event ReplayRunner::advance_to(Event wanted) {
    for (;;) {
        const Event e = advance();
        if (e == wanted || e == Event::fault || e == Event::game_ends)
            return e;
    }
}

// Sections must follow the simulation's own level order. Once the game is over, any further
// section counts as a divergence.
ReplayRunner::Event ReplayRunner::begin_next_level() {
    SimulationState& sim = *sim_;
    if (section_ >= replay_.levels.size()) {
        state_ = State::after_levels;
        return end_game();
    }
    const LevelSection& section = replay_.levels[section_];
    const int32_t number = section.level + 1;
    if (game_over_)
        return fail(ReplayFault::diverges, "a level after the game ended", number, -1);
    if (section.level != sim.progress.level_index)
        return fail(ReplayFault::diverges,
                    format_string("level %d where level %d comes", int(number),
                                  int(sim.progress.level_index + 1)),
                    number, -1);
    begin_level(sim);
    // The decoder points into section.data, which replay_ owns, so the data outlives the level
    // being played.
    decoder_.emplace(section.data.data(), section.data.size(), replay_.format_version);
    step_ = 0;
    // These flags are reset for each level and catch a piece paid twice within it.
    std::fill(std::begin(paid_pieces_), std::end(paid_pieces_), false);
    state_ = State::in_level;
    return Event::level_begins;
}

ReplayRunner::Event ReplayRunner::play_step_of_level() {
    SimulationState& sim = *sim_;
    const LevelSection& section = replay_.levels[section_];
    const int32_t number = section.level + 1;
    // Every recorded step has been played, so this call closes the level instead.
    if (step_ == section.steps)
        return end_level();
    try {
        decoder_->next(input_);
    } catch (const ReplayError& e) {
        return fail(ReplayFault::damaged, e.what(), number, step_);
    }
    if (sim.progress.level_over)
        return fail(ReplayFault::diverges, "a step after the level ended", number, step_);
    // A closed step may only be the last step of a level that is recorded as closed.
    if (input_.closed && (step_ + 1 != section.steps || section.end != LevelEnd::closed))
        return fail(ReplayFault::diverges, "a step of a closed game before the end of the replay",
                    number, step_);
    for (const PiecePaid& p : input_.paid) {
        if (p.piece < 0 || p.piece >= max_pieces)
            return fail(ReplayFault::diverges, "a payment for a piece the level does not have",
                        number, step_);
        if (paid_pieces_[p.piece])
            return fail(ReplayFault::diverges,
                        format_string("piece %d paid twice", int(p.piece) + 1), number, step_);
        paid_pieces_[p.piece] = true;
    }

    // The actions as the player made them, then the step.
    sim.report.events.clear();
    for (const PlayAction& action : input_.actions) {
        if (const char* refusal = apply_action(sim, action))
            return fail(ReplayFault::diverges, refusal, number, step_);
    }
    // A shop visit happens between two steps: the game steps on only once it is over.
    if (sim.session.shop_open && !input_.closed)
        return fail(ReplayFault::diverges, "a step in the middle of a shop visit", number, step_);
    play_step(sim, input_);
    ++steps_played_;
    const uint32_t played = step_++;
    // A closed step is not checked against the game's report.
    if (input_.closed)
        return Event::step;
    if (sim.report.refusal)
        return fail(ReplayFault::diverges, sim.report.refusal, number, played);
    if (sim.report.door_visit != input_.door_visit)
        return fail(ReplayFault::diverges,
                    sim.report.door_visit
                        ? "the walker reaches the shop door, but the replay has no visit"
                        : "a visit at the shop door, but the walker does not reach it",
                    number, played);
    if (!same_payments(sim.report.paid, input_.paid))
        return fail(ReplayFault::diverges,
                    format_string("the pieces paid differ: the replay says %s, the game %s",
                                  payments_text(input_.paid).c_str(),
                                  payments_text(sim.report.paid).c_str()),
                    number, played);
    return Event::step;
}

ReplayRunner::Event ReplayRunner::end_level() {
    SimulationState& sim = *sim_;
    const LevelSection& section = replay_.levels[section_];
    const int32_t number = section.level + 1;
    // Faults of the level's end are placed after its last step.
    const int64_t end = section.steps;
    if (!decoder_->at_end())
        return fail(ReplayFault::damaged, "data after the level's last step", number, end);
    const bool closed = section.end == LevelEnd::closed;
    if (!closed && !sim.progress.level_over)
        return fail(ReplayFault::unfinished, "the replay stops before the level is over", number,
                    end);
    if (closed && sim.progress.level_over)
        return fail(ReplayFault::diverges, "a level over recorded as closed in the middle", number,
                    end);
    if (sim.progress.money != section.money)
        return fail(ReplayFault::diverges,
                    format_string("money %d after the level, the replay says %d",
                                  int(sim.progress.money), int(section.money)),
                    number, end);
    if (score_state_hash(sim) != section.state_hash)
        return fail(ReplayFault::diverges, "the state at the level's end differs from the replay's",
                    number, end);

    LevelResult level;
    level.level = section.level;
    const LevelSpec& spec = *sim.progress.current_level;
    for (int32_t k = 0; k < piece_count(spec) && k < max_pieces; ++k)
        level.piece_scores.push_back(sim.progress.piece_scores[k]);
    level.money = sim.progress.money;
    level.closed = closed;
    // A level counts as left when a quit was requested in a level that was not closed.
    level.left = !closed && sim.controls.quit_requested;
    level.passed =
        !closed && !level.left && level_passed(spec, level_total(spec, sim.progress.piece_scores));
    levels_.push_back(level);
    // The level's particles go with it, as in the game.
    clear_particles(sim);
    // The game ends when a level was closed, left or not passed, or when the next table entry has
    // no briefing.
    if (closed || level.left || !level.passed) {
        game_over_ = true;
    } else {
        sim.progress.level_index += 1;
        if (!level_table[sim.progress.level_index].briefing)
            game_over_ = true;
    }
    decoder_.reset();
    ++section_;
    state_ = State::before_level;
    return Event::level_ends;
}

ReplayRunner::Event ReplayRunner::end_game() {
    const SimulationState& sim = *sim_;
    const bool closed = replay_.end == GameEnd::closed;
    // The file is unfinished unless a level ended the game or the file says the game was closed.
    if (!game_over_ && !closed)
        return fail(ReplayFault::unfinished, "the replay stops before this level",
                    sim.progress.level_index + 1, -1);
    if (sim.progress.money != replay_.final_money)
        return fail(ReplayFault::diverges,
                    format_string("final money %d, the replay says %d", int(sim.progress.money),
                                  int(replay_.final_money)),
                    -1, -1);
    state_ = State::over;
    return Event::game_ends;
}
