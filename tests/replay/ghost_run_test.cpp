#include "audio/mixer.h"
#include "replay/ghost_run.h"
#include "replay/replay_format.h"
#include "turning/hooks.h"
#include "turning/level_results.h"
#include "turning/particles.h"
#include "turning/piece_plot.h"
#include "turning/play_frame.h"
#include "turning/play_state.h"
#include "turning/progress.h"
#include "turning/random.h"
#include "turning/wood.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <vector>

namespace {

std::vector<uint8_t> golden() {
    std::ifstream in(KARVELON_GOLDEN_REPLAY, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Everything a level's end shows of the game: what the score depends on, and what it
// does not (chips, smoke, their random numbers, the sounds playing, the lathe's turn).
struct LevelPrint {
    int32_t money = 0;
    uint64_t state_hash = 0;
    uint64_t pieces_digest = 0;
    size_t chips = 0, smoke = 0, sounds = 0;
    uint64_t random_state = 0;
    float spin_angle = 0, time_left = 0, look_x = 0;
    int32_t piece = 0;
    std::vector<float> wood;
    std::vector<float> left; // the pieces' wood as the results plot it
    bool operator==(const LevelPrint&) const = default;
};

LevelPrint level_print() {
    LevelPrint p;
    p.money = progress.money;
    p.state_hash = score_state_hash();
    p.pieces_digest = session.pieces_digest;
    p.chips = particles.chip_particles.size();
    p.smoke = particles.smoke_particles.size();
    p.sounds = mixer.playing_sounds.size();
    p.random_state = particle_random.state;
    p.spin_angle = play.spin_angle;
    p.time_left = progress.time_left;
    p.look_x = play.look_x;
    p.piece = play.piece_index;
    p.wood.assign(std::begin(wood.wood_profile), std::end(wood.wood_profile));
    for (const auto& piece : left_pieces.profiles)
        p.left.insert(p.left.end(), std::begin(piece), std::end(piece));
    return p;
}

const FrameInput* door_frame = nullptr;
void visit_at_door() {
    for (int8_t column : door_frame->door_purchases)
        ASSERT_EQ(apply_action(PlayAction{ActionKind::shop_buy, column, 0, 0}), nullptr);
}

// Plays the golden game as the game plays a player's frames, with `ghost` (if any) played
// on by `ghost_frames` recorded frames after each of its frames; the prints of its levels.
std::vector<LevelPrint> play_golden(GhostRun* ghost, int64_t ghost_frames) {
    mixer = MixerState{};
    turning_hooks = TurningHooks{};
    turning_hooks.open_shop_from_play = visit_at_door;
    const std::vector<uint8_t> bytes = golden();
    const ReplayFile replay = read_replay(bytes.data(), bytes.size());
    std::vector<LevelPrint> prints;
    begin_game(replay.seed);
    for (const LevelSection& section : replay.levels) {
        EXPECT_EQ(section.level, progress.level_index);
        begin_level();
        FrameDecoder decoder(section.data.data(), section.data.size());
        FrameInput input;
        for (uint32_t f = 0; f < section.frames; ++f) {
            decoder.next(input);
            for (const PlayAction& action : input.actions)
                EXPECT_EQ(apply_action(action), nullptr);
            door_frame = &input;
            play_frame(input);
            if (ghost)
                ghost->advance(ghost_frames);
        }
        prints.push_back(level_print());
        stop_all_sounds();
        clear_particles();
        progress.level_index += 1;
    }
    turning_hooks = TurningHooks{};
    return prints;
}

} // namespace

// The best run played over again beside a game, a slice after each of its frames, leaves
// the game exactly as it plays alone: its score, and its chips, smoke and sounds too.
TEST(GhostRun, LeavesTheGameBesideItAsItPlaysAlone) {
    const std::vector<uint8_t> bytes = golden();
    const ReplayFile replay = read_replay(bytes.data(), bytes.size());
    const std::vector<LevelPrint> alone = play_golden(nullptr, 0);
    ASSERT_EQ(alone.size(), replay.levels.size());
    for (size_t i = 0; i < alone.size(); ++i) {
        EXPECT_EQ(alone[i].money, replay.levels[i].money) << "level " << i + 1;
        EXPECT_EQ(alone[i].state_hash, replay.levels[i].state_hash) << "level " << i + 1;
    }

    struct Case {
        int32_t level;
        int64_t frames_a_slice;
    };
    // A slice of a few frames spreads the run over several levels of the game beside it;
    // a long one finishes it in the first frames.
    for (const Case c : {Case{2, 3}, Case{0, 5000}, Case{5, 40}}) {
        GhostRun ghost(bytes.data(), bytes.size(), c.level);
        const std::vector<LevelPrint> beside = play_golden(&ghost, c.frames_a_slice);
        EXPECT_TRUE(ghost.done()) << "level " << c.level + 1 << ": " << ghost.error();
        EXPECT_FALSE(ghost.failed()) << ghost.error();
        ASSERT_EQ(beside.size(), alone.size());
        for (size_t i = 0; i < alone.size(); ++i)
            EXPECT_TRUE(beside[i] == alone[i])
                << "ghost of level " << c.level + 1 << ", level " << i + 1 << " of the game";
    }
}

// Each level's run ends with the wood the game had at that level's end.
TEST(GhostRun, TrackEndsWithTheWoodOfTheLevelsEnd) {
    const std::vector<uint8_t> bytes = golden();
    const std::vector<LevelPrint> alone = play_golden(nullptr, 0);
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
        EXPECT_EQ(std::vector<float>(left, left + slice_count), end.wood) << "level " << level + 1;
        // The level's time is all there (but for the frame that ends it after its last
        // piece, which has no piece on the lathe), and nothing lies beyond its pieces.
        const float level_time = static_cast<float>(level_table[level].time_limit) - end.time_left;
        EXPECT_LE(track.end_time, level_time) << "level " << level + 1;
        EXPECT_GE(track.end_time, level_time - 0.2f) << "level " << level + 1;
        EXPECT_EQ(ghost_profile_at(track, 1e6f, pieces), nullptr);
        // Every piece was played from its blank.
        for (int32_t piece = 0; piece <= last_piece; ++piece)
            EXPECT_NE(ghost_profile_at(track, 0, piece), nullptr) << level << " " << piece;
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
         "other tables"},
        {"a level the game did not reach", changed([](ReplayFile& r) { r.levels.resize(2); }), 3,
         "does not reach level 4"},
        {"an earlier level that ends otherwise",
         changed([](ReplayFile& r) { r.levels[0].money += 1; }), 2,
         "level 1 does not end as recorded"},
        {"an earlier level's state", changed([](ReplayFile& r) { r.levels[1].state_hash ^= 1; }), 2,
         "level 2 does not end as recorded"},
    };
    for (const Case& c : cases) {
        // A game of its own on the lathe, in the middle of its first level.
        mixer = MixerState{};
        begin_game(99);
        begin_level();
        FrameInput frame;
        frame.dt = 0.05f;
        frame.actions.push_back(PlayAction{ActionKind::motor, 0, 0, 0});
        for (int n = 0; n < 40; ++n) {
            play_frame(frame);
            frame.actions.clear();
        }
        const LevelPrint before = level_print();

        GhostRun ghost(c.bytes.data(), c.bytes.size(), c.level);
        int64_t slices = 0;
        while (!ghost.advance(50) && slices < 100000)
            ++slices;
        EXPECT_TRUE(ghost.failed()) << c.what;
        EXPECT_FALSE(ghost.done()) << c.what;
        EXPECT_NE(ghost.error().find(c.expected), std::string::npos)
            << c.what << ": " << ghost.error();
        EXPECT_EQ(ghost_profile_at(ghost.track(), 1, 0), nullptr) << c.what;
        EXPECT_TRUE(level_print() == before) << c.what;
        EXPECT_FALSE(mixer.silenced) << c.what;
    }
    stop_all_sounds();
    clear_particles();
}
