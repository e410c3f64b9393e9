#include "replay/recorder.h"

#include "base/version.h"
#include "turning/play_frame.h"
#include "turning/progress.h"

namespace {
struct Recorder {
    bool recording = false;
    bool in_level = false;
    ReplayFile replay;
    LevelSection level;
    FrameInput previous; // the last frame coded, for the next one's delta
};
Recorder recorder;

void close_level(LevelSection& level, LevelEnd end) {
    level.end = end;
    level.money = progress.money;
    level.state_hash = score_state_hash();
}
} // namespace

void start_game_recording(uint64_t seed, int64_t start_time) {
    recorder = Recorder{};
    recorder.recording = true;
    recorder.replay.game_version = game_version;
    recorder.replay.tables_hash = tables_hash();
    recorder.replay.seed = seed;
    recorder.replay.start_time = start_time;
}

void start_level_recording() {
    if (!recorder.recording)
        return;
    recorder.in_level = true;
    recorder.level = LevelSection{};
    recorder.level.level = progress.level_index;
    recorder.level.data.reserve(64 << 10);
    recorder.previous = FrameInput{};
}

void record_frame(const FrameInput& frame) {
    if (!recorder.in_level)
        return;
    encode_frame(recorder.level.data, frame, recorder.previous);
    recorder.level.frames += 1;
}

void end_level_recording() {
    if (!recorder.in_level)
        return;
    close_level(recorder.level, LevelEnd::over);
    recorder.replay.levels.push_back(std::move(recorder.level));
    recorder.level = LevelSection{};
    recorder.in_level = false;
}

bool recording_game() {
    return recorder.recording;
}

ReplayFile recorded_replay(const FrameInput* unfinished) {
    ReplayFile replay = recorder.replay;
    if (recorder.in_level) {
        LevelSection level = recorder.level;
        if (unfinished) {
            FrameInput last = *unfinished;
            last.closed = true;
            FrameInput previous = recorder.previous;
            encode_frame(level.data, last, previous);
            level.frames += 1;
        }
        close_level(level, LevelEnd::closed);
        replay.levels.push_back(std::move(level));
    }
    replay.final_money = progress.money;
    return replay;
}

bool recording_level() {
    return recorder.in_level;
}

ReplayFile finish_recorded_replay(bool closed, const FrameInput* unfinished) {
    ReplayFile replay = recorded_replay(unfinished);
    replay.end = closed || recorder.in_level ? GameEnd::closed : GameEnd::finished;
    recorder = Recorder{};
    return replay;
}

bool finish_game_recording(const std::string& path, bool closed, const FrameInput* unfinished,
                           std::string& error) {
    if (!recorder.recording) {
        error = "no game is being recorded";
        return false;
    }
    return write_file_atomically(path, write_replay(finish_recorded_replay(closed, unfinished)),
                                 error);
}
