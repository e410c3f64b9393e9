#include "replay/ghost_run.h"

#include "base/format.h"
#include "turning/progress.h"

GhostRun::GhostRun(const uint8_t* data, size_t size, int32_t level)
    : level_(level), run_(std::make_unique<ReplayRunner>(data, size)) {
    if (run_->failed()) {
        give_up(run_->message());
        return;
    }
    bool has_level = false;
    for (const LevelSection& section : run_->replay().levels)
        has_level = has_level || section.level == level;
    if (!has_level)
        give_up(format_string("the replay does not reach level %d", int(level + 1)));
}

GhostRun::~GhostRun() = default;

void GhostRun::give_up(const std::string& reason) {
    error_ = reason;
    // What was played of a replay that turns out wrong is no run to show.
    track_ = GhostTrack{};
    run_.reset();
}

// The moment just played, when it is one of the level's: the piece on the lathe and its
// wood at the level's time. The step that ends the level after its last piece leaves no
// piece on the lathe.
void GhostRun::record_moment() {
    const SimulationState& sim = run_->sim();
    const LevelSpec& spec = *sim.progress.current_level;
    if (sim.play.piece_index >= piece_count(spec))
        return;
    const float time = static_cast<float>(spec.time_limit) - sim.progress.time_left;
    ghost_record(track_, time, sim.play.piece_index, sim.wood.wood_profile);
}

bool GhostRun::advance(int64_t max_steps) {
    for (int64_t budget = max_steps; budget > 0 && !done_ && !failed();) {
        const ReplayRunner::Event event = run_->advance();
        const LevelSection* section = run_->section();
        const bool ours = section && section->level == level_;
        switch (event) {
        case ReplayRunner::Event::fault:
            give_up(run_->message());
            break;
        case ReplayRunner::Event::level_begins:
            if (section->level > level_)
                give_up(format_string("the replay ends before level %d", int(level_ + 1)));
            else if (ours)
                record_moment();
            break;
        case ReplayRunner::Event::step:
            if (ours)
                record_moment();
            --budget;
            break;
        case ReplayRunner::Event::level_ends: {
            const LevelResult& result = run_->levels().back();
            if (result.level == level_) {
                // The level the run is kept for: however it ended, what was played of it is
                // its run.
                ghost_finish(track_);
                done_ = true;
                run_.reset();
            } else if (!result.passed) {
                give_up(format_string("the game ends at level %d", int(result.level + 1)));
            }
            break;
        }
        case ReplayRunner::Event::game_ends:
            give_up(format_string("the replay ends before level %d", int(level_ + 1)));
            break;
        }
    }
    return done_ || failed();
}
