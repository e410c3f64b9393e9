#pragma once

#include "replay/replay_format.h"
#include "turning/simulation_state.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Plays a recorded game through a simulation of its own, step by step, and checks it
// against what was recorded: every action possible when it was taken, every piece paid
// as recorded, each level's end, money and state hash, and the order of the levels. The
// verifier, the best run beside play, playback in the window and the records' replays all
// play a replay through this one runner; a step that does not play as recorded ends the
// run everywhere.

// Why a replay is refused, for callers that sort refusals (the server's statuses); the
// message says it in words.
enum class ReplayFault : uint8_t {
    none,
    damaged,      // not a replay, cut short, a record no player can make
    too_large,    // it unpacks to more than the reader's cap
    other_tables, // played with other level and tool tables
    diverges,     // it does not play out as recorded
    unfinished,   // it stops before its game or one of its levels is over
    too_slow,     // more CPU time than the check may take
    stopped,      // stopped from outside
};

struct LevelResult {
    int32_t level = 0; // index in the level table
    std::vector<int32_t> piece_scores;
    int32_t money = 0; // after the level
    bool passed = false;
    bool left = false;   // Escape, then Y
    bool closed = false; // the window closed during the level
};

class ReplayRunner {
  public:
    // What one advance() did.
    enum class Event {
        level_begins, // the next level is set up (sim() is at its first step)
        step,         // one recorded step was played
        level_ends,   // the level's end checked: level_result() says how it went
        game_ends,    // the whole game checked
        fault,        // the replay does not play as recorded: fault() and message() say why
    };

    // Reads the replay's bytes (a fault when they are no replay) and plays them on a
    // simulation of its own, without chips and smoke.
    ReplayRunner(const uint8_t* data, size_t size, const ReplayReadLimits& limits = {});
    // The same on the simulation given (playback shows the game's own, with its effects).
    ReplayRunner(const uint8_t* data, size_t size, SimulationState& sim,
                 const ReplayReadLimits& limits = {});
    ~ReplayRunner();
    ReplayRunner(const ReplayRunner&) = delete;
    ReplayRunner& operator=(const ReplayRunner&) = delete;

    Event advance();
    // Advances until the event given (or a fault, or the game's end); returns the last.
    Event advance_to(Event wanted);

    bool over() const { return state_ == State::over || state_ == State::failed; }
    bool failed() const { return state_ == State::failed; }
    ReplayFault fault() const { return fault_; }
    const std::string& reason() const { return reason_; }
    // "level L step N: reason", or less where no level or step applies.
    const std::string& message() const { return message_; }
    int32_t fault_level() const { return fault_level_; } // from 1; -1 where none applies
    int64_t fault_step() const { return fault_step_; }   // from 0; -1 where none applies

    const ReplayFile& replay() const { return replay_; }
    SimulationState& sim() { return *sim_; }
    const SimulationState& sim() const { return *sim_; }
    // The level being played (valid from level_begins to level_ends).
    const LevelSection* section() const {
        return section_ < replay_.levels.size() ? &replay_.levels[section_] : nullptr;
    }
    uint32_t step_in_level() const { return step_; }
    uint64_t steps_played() const { return steps_played_; }
    const StepInput& last_step() const { return input_; }
    const std::vector<LevelResult>& levels() const { return levels_; }

  private:
    enum class State { before_level, in_level, after_levels, over, failed };
    Event fail(ReplayFault fault, const std::string& reason, int32_t level, int64_t step);
    Event begin_next_level();
    Event play_step_of_level();
    Event end_level();
    Event end_game();

    ReplayFile replay_;
    void open(const uint8_t* data, size_t size, const ReplayReadLimits& limits);

    std::unique_ptr<SimulationState> owned_;
    SimulationState* sim_ = nullptr;
    State state_ = State::before_level;
    size_t section_ = 0;
    std::optional<StepDecoder> decoder_;
    uint32_t step_ = 0;
    uint64_t steps_played_ = 0;
    StepInput input_;
    bool paid_pieces_[max_pieces] = {};
    bool game_over_ = false;
    std::vector<LevelResult> levels_;
    ReplayFault fault_ = ReplayFault::none;
    std::string reason_, message_;
    int32_t fault_level_ = -1;
    int64_t fault_step_ = -1;
};
