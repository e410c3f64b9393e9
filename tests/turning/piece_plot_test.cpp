#include "turning/piece_plot.h"
#include "turning/play_frame.h"
#include "turning_fixture.h"

#include <cmath>
#include <cstring>

namespace {

// Level 1's first piece: a blank of 0.5 with three grooves down to 0.3 (slices 51..101,
// 204..306 and 409..459 at the bottom, ramps either side) and nothing to remove at
// slices 0..33, 120..186, 325..391 and 478..511.
constexpr int32_t level = 0, piece = 0;

void exact(const float* target, float*, float* cut) {
    std::memcpy(cut, target, slice_count * sizeof(float));
}
void too_deep(const float* target, float*, float* cut) {
    for (int32_t i = 0; i < slice_count; ++i)
        cut[i] = target[i] - 0.05f;
}
// The left half left standing, the right half cut to the target.
void shallow_left(const float* target, float* blank, float* cut) {
    for (int32_t i = 0; i < slice_count; ++i)
        cut[i] = i < 256 ? blank[i] : target[i];
}
// Cut to the target, then through at one slice.
void cut_through(const float* target, float*, float* cut) {
    std::memcpy(cut, target, slice_count * sizeof(float));
    cut[250] = 0.04f;
}

struct Region {
    int32_t first, last; // slices first..last - 1
    float least, most;   // the badness every slice of it has
};
struct Case {
    const char* name;
    void (*make)(const float* target, float* blank, float* cut); // null: never mounted
    bool paid_nothing; // the piece was paid 0 (blown up), not what its wood earns
    bool forfeited;
    Region regions[3];
};
const Case cases[] = {
    {"cut exactly", exact, false, false, {{0, 512, 0, 0.001f}}},
    // Every slice cut 0.05 too deep costs 0.1 of credit: half of a groove's best, and as
    // much as an average slice's best where nothing was to go.
    {"too deep everywhere",
     too_deep,
     false,
     false,
     {{60, 93, 0.45f, 0.55f}, {0, 30, 0.6f, 1}, {130, 180, 0.6f, 1}}},
    {"left half not cut",
     shallow_left,
     false,
     false,
     {{55, 98, 0.99f, 1}, {0, 25, 0, 0.001f}, {270, 512, 0, 0.001f}}},
    {"never came onto the lathe",
     nullptr,
     false,
     false,
     {{55, 98, 0.99f, 1}, {210, 300, 0.99f, 1}, {0, 25, 0, 0.001f}}},
    {"blown up", cut_through, true, true, {{0, 512, 1, 1}}},
};

class PiecePlotTest : public TurningTest {};

// Each profile's plot: its slices' colours where the table says, the target and the wood
// as they were, and the same score as the game gives that wood; the points lost add up
// to what the score misses of the maximum.
TEST_F(PiecePlotTest, TheColoursFollowWhereTheScoreWasLost) {
    const PieceSpec& spec = level_table[level].pieces[piece];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        progress.current_level = &level_table[level];
        play.piece_index = piece;
        start_piece(sim);
        float blank[slice_count], cut[slice_count];
        std::memcpy(blank, wood.wood_profile, sizeof blank);
        if (c.make)
            c.make(wood.target_profile, blank, cut);
        else
            std::memcpy(cut, blank, sizeof cut);

        // What the game itself scores for this wood.
        std::memcpy(wood.wood_profile, cut, sizeof cut);
        score_piece(sim);
        const int32_t earned = progress.piece_scores[piece];

        PiecePlot plot;
        build_piece_plot(spec, c.make ? cut : nullptr, c.paid_nothing ? 0 : earned, plot);
        EXPECT_EQ(plot.score, earned);
        EXPECT_EQ(plot.forfeited, c.forfeited);
        EXPECT_EQ(plot.max_score, spec.max_score);
        EXPECT_EQ(plot.start_radius, spec.start_radius);

        float lost = 0;
        for (int32_t i = 0; i < slice_count; ++i) {
            const PlotSlice& s = plot.slices[i];
            ASSERT_EQ(s.target, wood.target_profile[i]) << i;
            ASSERT_EQ(s.cut, cut[i]) << i;
            ASSERT_GE(s.badness, 0) << i;
            ASSERT_LE(s.badness, 1) << i;
            ASSERT_GE(s.points_lost, 0) << i;
            lost += s.points_lost;
        }
        if (c.forfeited)
            EXPECT_NEAR(lost, float(spec.max_score), 0.5f);
        else
            EXPECT_NEAR(float(spec.max_score) - lost, float(earned) + 0.5f, 0.6f);

        for (const Region& r : c.regions) {
            for (int32_t i = r.first; i < r.last; ++i) {
                ASSERT_GE(plot.slices[i].badness, r.least) << "slice " << i;
                ASSERT_LE(plot.slices[i].badness, r.most) << "slice " << i;
            }
        }
    }
}

// A target with nothing to remove has no points to lose; wood cut from it still shows as
// bad where it was cut, and nowhere else.
TEST_F(PiecePlotTest, ATargetWithNothingToEarnShowsOnlyTheCuts) {
    const ProfileSegment nothing[] = {end_of_segments};
    const PieceSpec spec{nothing, 1000, 0.5f, wood_heat_rate};
    float cut[slice_count];
    std::fill(std::begin(cut), std::end(cut), 0.5f);
    cut[300] = 0.4f;
    PiecePlot plot;
    build_piece_plot(spec, cut, 0, plot);
    EXPECT_EQ(plot.score, 0);
    EXPECT_FALSE(plot.forfeited);
    EXPECT_EQ(plot.slices[300].badness, 1);
    EXPECT_EQ(plot.slices[100].badness, 0);
    EXPECT_EQ(plot.slices[300].points_lost, 0);
}

// The results read each piece's wood as the level left it: the pieces done with as they
// were then, the one on the lathe as it is, and none for the pieces never reached.
TEST_F(PiecePlotTest, EachPieceIsKeptAsItWasLeft) {
    wood.wood_profile[100] = 0.25f;
    note_finished_piece(sim);
    play.piece_index = 1;
    start_piece(sim);
    wood.wood_profile[200] = 0.2f;

    ASSERT_NE(piece_as_left(sim, 0), nullptr);
    EXPECT_EQ(piece_as_left(sim, 0)[100], 0.25f);
    EXPECT_EQ(piece_as_left(sim, 0)[200], 0.5f);
    EXPECT_EQ(piece_as_left(sim, 1), wood.wood_profile);
    EXPECT_EQ(piece_as_left(sim, 2), nullptr);
    EXPECT_EQ(piece_as_left(sim, -1), nullptr);
}

} // namespace
