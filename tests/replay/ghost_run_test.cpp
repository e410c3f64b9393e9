#include "replay/ghost_run.h"
#include "replay/replay_format.h"
#include "replay/replay_runner.h"
#include "turning/level_results.h"
#include "turning/live_game.h"
#include "turning/particles.h"
#include "turning/piece_plot.h"
#include "turning/play_frame.h"
#include "turning/progress.h"
#include "turning/wood.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <vector>

namespace {

std::vector<uint8_t> read_bytes(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The automated player's game in steps; and the same player's game recorded before steps
// were fixed, which still serves as a best run.
std::vector<uint8_t> golden() {
    return read_bytes(KARVELON_GOLDEN_STEPS_REPLAY);
}
std::vector<uint8_t> golden_frames() {
    return read_bytes(KARVELON_GOLDEN_REPLAY);
}

// Everything a level's end shows of the game: what the score depends on, and what it
// does not (chips, smoke, their random numbers, the sounds of its steps, the lathe's turn).
struct LevelPrint {
    int32_t money = 0;
    uint64_t state_hash = 0;
    uint64_t pieces_digest = 0;
    size_t chips = 0, smoke = 0, sound_events = 0;
    uint64_t random_state = 0;
    float spin_angle = 0, time_left = 0, look_x = 0;
    int32_t piece = 0;
    std::vector<float> wood;
    std::vector<float> left; // the pieces' wood as the results plot it
    bool operator==(const LevelPrint&) const = default;
};

LevelPrint level_print(const SimulationState& sim, size_t sound_events) {
    LevelPrint p;
    p.money = sim.progress.money;
    p.state_hash = score_state_hash(sim);
    p.pieces_digest = sim.session.pieces_digest;
    p.chips = sim.particles.chip_particles.size();
    p.smoke = sim.particles.smoke_particles.size();
    p.sound_events = sound_events;
    p.random_state = sim.random.state;
    p.spin_angle = sim.play.spin_angle;
    p.time_left = sim.progress.time_left;
    p.look_x = sim.play.look_x;
    p.piece = sim.play.piece_index;
    p.wood.assign(std::begin(sim.wood.wood_profile), std::end(sim.wood.wood_profile));
    for (const auto& piece : sim.left_pieces.profiles)
        p.left.insert(p.left.end(), std::begin(piece), std::end(piece));
    return p;
}

// Plays a golden game on the game's own simulation, with its chips, smoke and sounds, as
// playback does, with `ghost` (if any) played on by `ghost_steps` recorded steps after
// each of its steps; the prints of its levels, taken after each level's last step.
std::vector<LevelPrint> play_golden(const std::vector<uint8_t>& bytes, GhostRun* ghost,
                                    int64_t ghost_steps) {
    std::vector<LevelPrint> prints;
    game = SimulationState{};
    ReplayRunner run(bytes.data(), bytes.size(), game);
    size_t sound_events = 0;
    for (;;) {
        const ReplayRunner::Event e = run.advance();
        if (e == ReplayRunner::Event::fault) {
            ADD_FAILURE() << run.message();
            break;
        }
        if (e == ReplayRunner::Event::game_ends)
            break;
        if (e != ReplayRunner::Event::step)
            continue;
        sound_events += game.report.events.size();
        game.report.events.clear();
        if (ghost)
            ghost->advance(ghost_steps);
        if (run.step_in_level() == run.section()->steps)
            prints.push_back(level_print(game, sound_events));
    }
    return prints;
}

} // namespace

// The best run played over again beside a game, a slice after each of its frames, leaves
// the game exactly as it plays alone: its score, and its chips, smoke and sounds too.
TEST(GhostRun, LeavesTheGameBesideItAsItPlaysAlone) {
    const std::vector<uint8_t> bytes = golden();
    const ReplayFile replay = read_replay(bytes.data(), bytes.size());
    const std::vector<LevelPrint> alone = play_golden(bytes, nullptr, 0);
    ASSERT_EQ(alone.size(), replay.levels.size());
    for (size_t i = 0; i < alone.size(); ++i) {
        EXPECT_EQ(alone[i].money, replay.levels[i].money) << "level " << i + 1;
        EXPECT_EQ(alone[i].state_hash, replay.levels[i].state_hash) << "level " << i + 1;
    }

    struct Case {
        int32_t level;
        int64_t steps_a_slice;
        bool old_format; // the best run recorded before steps were fixed
    };
    // A slice of a few steps spreads the run over several levels of the game beside it;
    // a long one finishes it in the first steps.
    for (const Case c :
         {Case{2, 3, false}, Case{0, 20000, false}, Case{5, 40, false}, Case{3, 2, true}}) {
        const std::vector<uint8_t> run = c.old_format ? golden_frames() : bytes;
        GhostRun ghost(run.data(), run.size(), c.level);
        const std::vector<LevelPrint> beside = play_golden(bytes, &ghost, c.steps_a_slice);
        EXPECT_TRUE(ghost.done()) << "level " << c.level + 1 << ": " << ghost.error();
        EXPECT_FALSE(ghost.failed()) << ghost.error();
        ASSERT_EQ(beside.size(), alone.size());
        for (size_t i = 0; i < alone.size(); ++i)
            EXPECT_TRUE(beside[i] == alone[i])
                << "ghost of level " << c.level + 1 << ", level " << i + 1 << " of the game";
    }
}

// Each level's run ends with the wood the game had at that level's end, in both formats.
TEST(GhostRun, TrackEndsWithTheWoodOfTheLevelsEnd) {
    for (const std::vector<uint8_t>& bytes : {golden(), golden_frames()}) {
        const std::vector<LevelPrint> alone = play_golden(bytes, nullptr, 0);
        ASSERT_EQ(alone.size(), 6u);
        for (int32_t level = 0; level < static_cast<int32_t>(alone.size()); ++level) {
            GhostRun ghost(bytes.data(), bytes.size(), level);
            while (!ghost.advance(1000)) {
            }
            ASSERT_TRUE(ghost.done()) << ghost.error();
            const LevelPrint& end = alone[static_cast<size_t>(level)];
            const int32_t pieces = piece_count(level_table[level]);
            const int32_t last_piece = std::min(end.piece, pieces - 1);
            const GhostTrack& track = ghost.track();
            const float* left = ghost_profile_at(track, 1e6f, last_piece);
            ASSERT_NE(left, nullptr) << "level " << level + 1;
            EXPECT_EQ(std::vector<float>(left, left + slice_count), end.wood)
                << "level " << level + 1;
            // The level's time is all there (but for the frame that ends it after its last
            // piece, which has no piece on the lathe), and nothing lies beyond its pieces.
            const float level_time =
                static_cast<float>(level_table[level].time_limit) - end.time_left;
            EXPECT_LE(track.end_time, level_time) << "level " << level + 1;
            EXPECT_GE(track.end_time, level_time - 0.2f) << "level " << level + 1;
            EXPECT_EQ(ghost_profile_at(track, 1e6f, pieces), nullptr);
            // Every piece was played from its blank.
            for (int32_t piece = 0; piece <= last_piece; ++piece)
                EXPECT_NE(ghost_profile_at(track, 0, piece), nullptr) << level << " " << piece;
        }
    }
}

// A replay that cannot give the run gives none, and the game beside it goes on untouched.
TEST(GhostRun, AReplayThatCannotGiveTheRunGivesNone) {
    const std::vector<uint8_t> good = golden();
    auto changed = [&](auto change) {
        ReplayFile r = read_replay(good.data(), good.size());
        change(r);
        return write_replay(r);
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int32_t level;
        const char* expected; // in the error
    };
    const std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
    const Case cases[] = {
        {"cut short", cut, 0, ""},
        {"another build's tables", changed([](ReplayFile& r) { r.tables_hash ^= 1; }), 0,
         "other level and tool tables"},
        {"a level the game did not reach", changed([](ReplayFile& r) { r.levels.resize(2); }), 3,
         "does not reach level 4"},
        {"an earlier level that ends otherwise",
         changed([](ReplayFile& r) { r.levels[0].money += 1; }), 2,
         "money 2234 after the level, the replay says 2235"},
        {"an earlier level's state", changed([](ReplayFile& r) { r.levels[1].state_hash ^= 1; }), 2,
         "level 2 step"},
        {"a game that ends before the level",
         changed([](ReplayFile& r) { r.levels[1].money = 0, r.levels[1].state_hash = 0; }), 3,
         "level 2 step"},
    };
    for (const Case& c : cases) {
        // A game of its own on the lathe, in the middle of its first level.
        game = SimulationState{};
        begin_game(game, 99);
        begin_level(game);
        StepInput step;
        for (int n = 0; n < 4000 && !motor_switchable(game); ++n)
            play_step(game, step);
        ASSERT_EQ(apply_action(game, PlayAction{ActionKind::motor, 0, 0, 0}), nullptr);
        for (int n = 0; n < 400; ++n)
            play_step(game, step);
        const LevelPrint before = level_print(game, game.report.events.size());

        GhostRun ghost(c.bytes.data(), c.bytes.size(), c.level);
        int64_t slices = 0;
        while (!ghost.advance(50) && slices < 100000)
            ++slices;
        EXPECT_TRUE(ghost.failed()) << c.what;
        EXPECT_FALSE(ghost.done()) << c.what;
        EXPECT_NE(ghost.error().find(c.expected), std::string::npos)
            << c.what << ": " << ghost.error();
        EXPECT_EQ(ghost_profile_at(ghost.track(), 1, 0), nullptr) << c.what;
        EXPECT_TRUE(level_print(game, game.report.events.size()) == before) << c.what;
    }
    game = SimulationState{};
}

// A run once whole keeps its track and lets go of the replay it played.
TEST(GhostRun, AWholeRunKeepsOnlyItsTrack) {
    const std::vector<uint8_t> bytes = golden();
    GhostRun ghost(bytes.data(), bytes.size(), 0);
    EXPECT_FALSE(ghost.advance(10));
    EXPECT_FALSE(ghost.done());
    while (!ghost.advance(5000)) {
    }
    EXPECT_TRUE(ghost.done());
    EXPECT_FALSE(ghost.failed());
    EXPECT_TRUE(ghost.advance(5000)); // nothing more to play, and nothing goes wrong
    EXPECT_NE(ghost_profile_at(ghost.track(), 10, 0), nullptr);
}
