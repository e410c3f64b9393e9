#include "replay/ghost_run.h"

#include "audio/mixer.h"
#include "base/format.h"
#include "turning/level_results.h"
#include "turning/particles.h"
#include "turning/play_frame.h"
#include "turning/play_state.h"
#include "turning/progress.h"
#include "turning/wood.h"

namespace {

// Why the replay cannot be played on.
struct GhostFault {
    std::string reason;
};

// The frame being played over again, for a visit at the shop door in its update.
const FrameInput* ghost_frame = nullptr;

void ghost_visit_at_door() {
    if (!ghost_frame)
        return;
    for (int8_t column : ghost_frame->door_purchases)
        if (const char* refusal = apply_action(PlayAction{ActionKind::shop_buy, column, 0, 0}))
            throw GhostFault{refusal};
}

// The replay's simulation in place of the game's, silently, for one slice; the game's
// comes back however the slice ends.
class SwappedIn {
  public:
    explicit SwappedIn(SimulationState& state) : state_(state), was_silenced_(mixer.silenced) {
        swap_simulation(state_);
        mixer.silenced = true;
    }
    ~SwappedIn() {
        ghost_frame = nullptr;
        mixer.silenced = was_silenced_;
        swap_simulation(state_);
    }
    SwappedIn(const SwappedIn&) = delete;
    SwappedIn& operator=(const SwappedIn&) = delete;

  private:
    SimulationState& state_;
    bool was_silenced_;
};

float level_time() {
    return static_cast<float>(progress.current_level->time_limit) - progress.time_left;
}

bool same_payments(const std::vector<PiecePaid>& a, const std::vector<PiecePaid>& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].piece != b[i].piece || a[i].amount != b[i].amount)
            return false;
    return true;
}

} // namespace

GhostRun::GhostRun(const uint8_t* data, size_t size, int32_t level)
    : level_(level), state_(std::make_unique<SimulationState>()) {
    try {
        replay_ = read_replay(data, size);
    } catch (const ReplayError& e) {
        error_ = e.what();
        return;
    }
    if (replay_.tables_hash != tables_hash()) {
        error_ = format_string("played with other tables (game version %s)",
                               replay_.game_version.c_str());
        return;
    }
    bool has_level = false;
    for (const LevelSection& section : replay_.levels)
        has_level = has_level || section.level == level;
    if (!has_level)
        error_ = format_string("the replay does not reach level %d", int(level + 1));
    state_->hooks = TurningHooks{};
    state_->hooks.open_shop_from_play = ghost_visit_at_door;
}

GhostRun::~GhostRun() = default;

bool GhostRun::advance(int64_t max_frames) {
    if (done_ || failed())
        return true;
    int64_t budget = max_frames;
    SwappedIn swapped(*state_);
    try {
        play_slice(budget);
    } catch (const GhostFault& fault) {
        error_ = fault.reason;
    } catch (const ReplayError& e) {
        error_ = e.what();
    }
    if (failed()) {
        // What was played of a replay that turns out wrong is no run to show.
        track_ = GhostTrack{};
        // The replay's sounds and particles go with it.
        clear_particles();
    }
    return done_ || failed();
}

void GhostRun::play_slice(int64_t& budget) {
    if (!started_) {
        begin_game(replay_.seed);
        started_ = true;
    }
    while (budget > 0 && !done_) {
        if (!decoder_ && !start_section())
            return;
        const LevelSection& section = replay_.levels[section_];
        if (frame_ == section.frames) {
            end_section();
            continue;
        }
        decoder_->next(input_);
        if (progress.level_over)
            throw GhostFault{"a frame after the level ended"};
        for (const PlayAction& action : input_.actions)
            if (const char* refusal = apply_action(action))
                throw GhostFault{refusal};
        ghost_frame = &input_;
        play_frame(input_);
        ghost_frame = nullptr;
        if (!input_.closed && (frame_report.door_visit != input_.door_visit ||
                               !same_payments(frame_report.paid, input_.paid)))
            throw GhostFault{format_string("level %d frame %u does not play as recorded",
                                           int(section.level + 1), unsigned(frame_))};
        // The frame that ends the level after its last piece leaves no piece on the lathe.
        if (section.level == level_ && play.piece_index < piece_count(*progress.current_level))
            ghost_record(track_, level_time(), play.piece_index, wood.wood_profile);
        ++frame_;
        --budget;
    }
}

// The next level of the replay begins; false when there is none to begin.
bool GhostRun::start_section() {
    if (section_ >= replay_.levels.size())
        throw GhostFault{format_string("the replay ends before level %d", int(level_ + 1))};
    const LevelSection& section = replay_.levels[section_];
    if (section.level != progress.level_index || section.level > level_)
        throw GhostFault{format_string("level %d where level %d comes", int(section.level + 1),
                                       int(progress.level_index + 1))};
    begin_level();
    decoder_ = std::make_unique<FrameDecoder>(section.data.data(), section.data.size());
    frame_ = 0;
    if (section.level == level_)
        ghost_record(track_, 0, play.piece_index, wood.wood_profile);
    return true;
}

void GhostRun::end_section() {
    const LevelSection& section = replay_.levels[section_];
    if (!decoder_->at_end())
        throw GhostFault{"data after a level's last frame"};
    if (section.level == level_) {
        // The level the run is kept for: however it ended, what was played of it is its run.
        ghost_finish(track_);
        done_ = true;
        clear_particles();
        return;
    }
    // An earlier level: it must end as recorded, passed, for the game to reach the next.
    const LevelSpec& spec = *progress.current_level;
    if (!progress.level_over || progress.money != section.money ||
        score_state_hash() != section.state_hash)
        throw GhostFault{
            format_string("level %d does not end as recorded", int(section.level + 1))};
    if (controls.quit_requested || !level_passed(spec, level_total(spec, progress.piece_scores)))
        throw GhostFault{format_string("the game ends at level %d", int(section.level + 1))};
    clear_particles();
    progress.level_index += 1;
    ++section_;
    decoder_.reset();
}
