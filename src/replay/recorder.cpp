/*
 * Records the game being played into a ReplayFile held in one file-scope Recorder. The calls come
 * in order: start_game_recording resets it with the game's version, tables hash, seed, start time
 * and pacing, start_level_recording opens a LevelSection, record_step appends each step
 * delta-coded against the previous one, and end_level_recording closes the section and appends it.
 * recorded_replay copies the state without changing it, closing any open level as closed;
 * finish_recorded_replay does the same and then clears the recorder.
 */
#include "replay/recorder.h"

#include "base/version.h"
#include "turning/play_frame.h"
#include "turning/simulation_state.h"

namespace {
struct Recorder {
    bool recording = false;
    bool in_level = false;
    ReplayFile replay;
    LevelSection level;
    StepInput previous; // the last step coded, for the next one's delta
};
// Shared by every function here; each start or finish replaces it whole.
Recorder recorder;

// The level's end, the money after it and a hash of the score state are stored with the section.
void close_level(const SimulationState& sim, LevelSection& level, LevelEnd end) {
    level.end = end;
    level.money = sim.progress.money;
    level.state_hash = score_state_hash(sim);
}
} // namespace

void start_game_recording(uint64_t seed, int64_t start_time, bool paced) {
    recorder = Recorder{};
    recorder.recording = true;
    recorder.replay.game_version = game_version;
    recorder.replay.tables_hash = tables_hash();
    recorder.replay.seed = seed;
    recorder.replay.start_time = start_time;
    recorder.replay.paced = paced;
}

void start_level_recording(const SimulationState& sim) {
    if (!recorder.recording)
        return;
    recorder.in_level = true;
    recorder.level = LevelSection{};
    recorder.level.level = sim.progress.level_index;
    // Reserving 64 KiB up front avoids regrowing the step bytes during a level.
    recorder.level.data.reserve(64 << 10);
    // Each level's deltas start again from a default StepInput.
    recorder.previous = StepInput{};
}

void record_step(const StepInput& step) {
    if (!recorder.in_level)
        return;
    // encode_step updates previous in place, so the next step is coded against this one.
    encode_step(recorder.level.data, step, recorder.previous);
    recorder.level.steps += 1;
}

void end_level_recording(const SimulationState& sim) {
    if (!recorder.in_level)
        return;
    close_level(sim, recorder.level, LevelEnd::over);
    recorder.replay.levels.push_back(std::move(recorder.level));
    recorder.level = LevelSection{};
    recorder.in_level = false;
}

bool recording_game() {
    return recorder.recording;
}

ReplayFile recorded_replay(const SimulationState& sim, const StepInput* unfinished) {
    ReplayFile replay = recorder.replay;
    if (recorder.in_level) {
        LevelSection level = recorder.level;
        if (unfinished) {
            // The unfinished step is marked closed and coded on copies of the level and of
            // previous, leaving the recorder untouched so this can be called again.
            StepInput last = *unfinished;
            last.closed = true;
            StepInput previous = recorder.previous;
            encode_step(level.data, last, previous);
            level.steps += 1;
        }
        close_level(sim, level, LevelEnd::closed);
        replay.levels.push_back(std::move(level));
    }
    replay.final_money = sim.progress.money;
    return replay;
}

bool recording_level() {
    return recorder.in_level;
}

ReplayFile finish_recorded_replay(const SimulationState& sim, bool closed,
                                  const StepInput* unfinished) {
    ReplayFile replay = recorded_replay(sim, unfinished);
    // A level still open means the game stopped mid-level, which counts as closed even when closed
    // is false.
    replay.end = closed || recorder.in_level ? GameEnd::closed : GameEnd::finished;
    // Clearing after copying out ends recording: later level and step calls do nothing until
    // start_game_recording.
    recorder = Recorder{};
    return replay;
}

bool finish_game_recording(const SimulationState& sim, const std::string& path, bool closed,
                           const StepInput* unfinished, std::string& error) {
    if (!recorder.recording) {
        error = "no game is being recorded";
        return false;
    }
    return write_file_atomically(
        path, write_replay(finish_recorded_replay(sim, closed, unfinished)), error);
}
