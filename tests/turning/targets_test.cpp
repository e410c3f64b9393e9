/*
 * Tests two tables that drive play: the 14 target shapes, checked slice by slice after
 * build_target_profile turns a shape's segment list into one radius per slice, and level_table,
 * checked level by level for its briefing text, music, limits and pieces. Every profile test
 * builds into a fresh slice_count array from a spec of the segment list, 1000, a start radius and
 * wood_heat_rate. The level tests walk the tables as the game does, stopping at the row whose
 * pointer is null, so they also check where each table ends.
 */
#include "turning/progress.h"
#include "turning/targets.h"

#include <cstring>
#include <gtest/gtest.h>
#include <numeric>
#include <string>
#include <vector>

namespace {

// One probe of a built profile: the shape number passed to target_shape, the radius the profile
// starts from, the slice read back, the radius expected there, and a note printed on failure.
struct ShapeCase {
    int32_t shape;
    float start_radius;
    int32_t slice;
    float expected;
    const char* why;
};

TEST(TargetShapes, BuiltFromTheirSegments) {
    // Expected values written as expressions keep their arithmetic visible, for example 0.5f -
    // 0.2f * 8 / 17 is about 0.40588. Values written as rounded decimals, such as 0.30002f, rely
    // on the 2e-5 tolerance below.
    const ShapeCase cases[] = {
        {1, 0.5f, 0, 0.5f, "no segment: start radius"},
        {1, 0.5f, 42, 0.5f - 0.2f * 8 / 17, "down ramp"},
        {1, 0.5f, 51, 0.3f, "flat ramp begins"},
        {1, 0.5f, 119, 0.5f, "last slice of a ramp is not written"},
        {1, 0.5f, 250, 0.3f, "middle groove"},
        {1, 0.5f, 480, 0.5f, "right end"},
        {2, 0.5f, 153, 0.3f, "halfway down the long ramp"},
        {2, 0.5f, 203, 0.5f - 0.4f * 101 / 102, "bottom of the ramp"},
        {2, 0.5f, 204, 0.5f, "the bump starts at the start radius"},
        {2, 0.5f, 255, 0.30002f, "bump middle"},
        {2, 0.5f, 358, 0.3f, "ramp back up"},
        {3, 1.0f, 127, 1.0f, "outside the bump: start radius 1.0"},
        {3, 1.0f, 128, 0.7f, "step down to 0.7"},
        {3, 1.0f, 256, 0.5f, "bump middle"},
        {3, 1.0f, 383, 0.69755f, "last bump slice"},
        {3, 1.0f, 384, 1.0f, "step back up"},
        {4, 0.5f, 107, 0.3f, "first notch, halfway down"},
        {4, 0.5f, 128, 0.1f, "first notch bottom"},
        {4, 0.5f, 200, 0.5f, "between notches"},
        {4, 0.5f, 400, 0.1f + 0.4f * 16 / 42, "last notch, on the way up"},
        {5, 0.5f, 51, 0.3f, "first dip"},
        {5, 0.5f, 60, 0.3f + 0.2f * 9 / 17, "rising side"},
        {5, 0.5f, 76, 0.5f, "gap between dips"},
        {5, 0.5f, 256, 0.5f, "untouched middle"},
        {6, 0.5f, 153, 0.1f, "first hollow"},
        {6, 0.5f, 204, 0.5f, "crest between hollows"},
        {6, 0.5f, 358, 0.1f, "last hollow"},
        {7, 0.5f, 102, 0.1f, "bump lower than the long ramp"},
        {7, 0.5f, 153, 0.2f + 0.2f * 51 / 307, "long ramp lower than the bump"},
        {7, 0.5f, 204, 0.1f, "bump start again lower"},
        {7, 0.5f, 430, 0.3f, "last ramp"},
        {7, 0.5f, 451, 0.5f, "after the last ramp"},
        {8, 0.5f, 81, 0.3f, "lead-in ramp"},
        {8, 0.5f, 102, 0.1f, "first bead starts low"},
        {8, 0.5f, 153, 0.5f, "bead top at the start radius"},
        {9, 0.5f, 100, 0.35f, "first bump, a sixth of the way"},
        {9, 0.5f, 128, 0.1f, "flat ramp lower than the bump"},
        {9, 0.5f, 256, 0.1f, "flat middle"},
        {9, 0.5f, 383, 0.1f, "flat ramp's last slice"},
        {9, 0.5f, 384, 0.2f, "second bump alone"},
        {10, 0.5f, 0, 0.5f, "left ramp"},
        {10, 0.5f, 51, 0.3f, "left ramp halfway"},
        {10, 0.5f, 153, 0.5f, "bead"},
        {10, 0.5f, 250, 0.1f, "flat neck"},
        {10, 0.5f, 511, 0.1f + 0.4f * 102 / 103, "right ramp, last slice"},
        {11, 0.5f, 0, 0.1f, "thin rod"},
        {11, 0.5f, 256, 0.5f, "bead in the middle"},
        {11, 0.5f, 273, 0.1f, "rod again"},
        {12, 0.5f, 32, 0.3f, "left cone"},
        {12, 0.5f, 100, 0.5f, "no segment"},
        {12, 0.5f, 294, 0.3f, "long taper"},
        {12, 0.5f, 450, 0.5f - 0.4f * 322 / 332, "taper lower than the bump"},
        {12, 0.5f, 460, 0.3f, "bump and flat meet"},
        {12, 0.5f, 470, 0.3f, "flat lower than the bump"},
        {13, 1.0f, 0, 0.1f, "big bump starts thin"},
        {13, 1.0f, 50, 0.37181f, "big bump rising"},
        {13, 1.0f, 153, 0.5f, "small bump lower than the big one"},
        {13, 1.0f, 204, 0.95458f, "big bump between the small ones"},
        {14, 1.0f, 0, 0.8f, "first bump start"},
        {14, 1.0f, 51, 0.1f, "first waist"},
        {14, 1.0f, 153, 1.0f, "belly capped by the start radius"},
        {14, 1.0f, 511, 0.77865f, "last waist, last slice"},
    };
    for (const ShapeCase& c : cases) {
        // A fresh array for each case, so a slice left unwritten by one shape cannot pass by
        // holding the value of the case before it.
        float out[slice_count];
        build_target_profile({target_shape(c.shape), 1000, c.start_radius, wood_heat_rate}, out);
        // The tolerance of 2e-5 admits expected values rounded to five decimals, such as 0.69755f.
        EXPECT_NEAR(out[c.slice], c.expected, 2e-5)
            << "shape " << c.shape << " slice " << c.slice << ": " << c.why;
    }
}

// Every slice of every shape from 1 to 14 must stay at or below a start radius of 0.5, including
// shapes that other tests build from 1.0. ASSERT stops at the first bad slice of a shape instead
// of reporting hundreds.
TEST(TargetShapes, NeverAboveTheStartRadius) {
    for (int32_t shape = 1; shape <= 14; ++shape) {
        float out[slice_count];
        build_target_profile({target_shape(shape), 1000, 0.5f, wood_heat_rate}, out);
        for (float v : out)
            ASSERT_LE(v, 0.5f) << "shape " << shape;
    }
}

TEST(TargetShapes, OnlyTheTerminatorGivesACylinder) {
    // The segment list holds nothing but its terminator.
    const ProfileSegment none[] = {end_of_segments};
    float out[slice_count];
    build_target_profile({none, 1000, 0.7f, wood_heat_rate}, out);
    // An exact comparison: with no segments, every slice must hold the start radius unchanged, not
    // merely a value close to it.
    for (float v : out)
        ASSERT_EQ(v, 0.7f);
}

TEST(LevelTable, SixLevelsThenTheEndRow) {
    int32_t levels = 0;
    // Level rows are counted up to the first row whose briefing is null, which is the end row
    // checked at the bottom of this test.
    for (const LevelSpec* l = level_table; l->briefing; ++l)
        ++levels;
    EXPECT_EQ(levels, 6);

    // What each level should hold: the briefing's first line, the music file, the time limit, the
    // minimum score, the number of pieces, and the sum of the pieces' maximum scores.
    struct Expected {
        const char* title;
        const char* music;
        int32_t time_limit, min_score, pieces, max_total;
    };
    const Expected expected[] = {
        {"Level 1: Introduction", "trelkpop.ogg", 210, 1000, 3, 4000},
        {"Level 2: The beginning", "talttapop.ogg", 180, 2000, 4, 7000},
        {"Level 3: Rising", "trelkpop.ogg", 180, 4000, 5, 16000},
        {"Level 4: Getting harder", "lightsaberpop.ogg", 120, 5000, 4, 17000},
        {"Level 5: On to victory!", "talttapop.ogg", 120, 7000, 4, 26000},
        {"Level 6: Final showdown!", "lightsaberpop.ogg", 40, 1000, 1, 10000},
    };
    for (int32_t n = 0; n < 6; ++n) {
        const LevelSpec& l = level_table[n];
        const Expected& e = expected[n];
        std::string briefing = l.briefing;
        // The title is the briefing up to its first newline.
        EXPECT_EQ(briefing.substr(0, briefing.find('\n')), e.title);
        // The title must be followed by exactly one blank line, the two characters "\n\n", before
        // the story starts.
        EXPECT_EQ(briefing.substr(std::strlen(e.title), 2), "\n\n") << e.title;
        EXPECT_STREQ(l.music, e.music);
        EXPECT_EQ(l.time_limit, e.time_limit);
        EXPECT_EQ(l.min_score, e.min_score);
        // piece_count has to agree with the number of rows the loop below walks before the
        // null-segment terminator.
        EXPECT_EQ(piece_count(l), e.pieces);
        int32_t total = 0;
        for (const PieceSpec* p = l.pieces; p->segments; ++p) {
            total += p->max_score;
            // Every piece of every level is heated at exactly 0.003f.
            EXPECT_EQ(p->heat_rate, 0.003f);
        }
        // The total is the sum over the pieces: level 1 gives 1000 + 1000 + 2000 = 4000, the same
        // rows the next test lists one by one.
        EXPECT_EQ(total, e.max_total) << e.title;

        // The story: two to seven lines of at most 58 characters.
        std::string body = briefing.substr(std::strlen(e.title) + 2);
        // Starts at one because the last line has no newline after it; each newline found adds one
        // more line.
        int32_t lines = 1;
        size_t start = 0;
        for (size_t nl; (nl = body.find('\n', start)) != std::string::npos; start = nl + 1) {
            // nl - start is the length of the line that ends at this newline.
            EXPECT_LE(nl - start, 58u) << e.title;
            ++lines;
        }
        // The text after the last newline is the final line, and it is measured here because the
        // loop only measures lines that end in a newline.
        EXPECT_LE(body.size() - start, 58u);
        EXPECT_GE(lines, 2);
        EXPECT_LE(lines, 7);
    }
    // The end row stops the table: it has no pieces and no music.
    EXPECT_EQ(level_table[6].pieces, nullptr);
    EXPECT_EQ(level_table[6].music, nullptr);
}

TEST(LevelTable, EveryPieceOfEveryLevel) {
    // (target shape, maximum score, start radius) of each piece, level by level: a
    // swapped shape or a wrong blank keeps the level sums but changes the game. Each piece
    // points at its shape's one list of segments.
    struct Piece {
        // Compared against each PieceSpec's segments through target_shape, and against its
        // max_score and start_radius.
        int32_t shape, max_score;
        float start_radius;
    };
    const std::vector<std::vector<Piece>> levels = {
        {{1, 1000, 0.5f}, {2, 1000, 0.5f}, {3, 2000, 1.0f}},
        {{4, 2000, 0.5f}, {5, 1000, 0.5f}, {2, 1000, 0.5f}, {6, 3000, 0.5f}},
        {{7, 2000, 0.5f}, {8, 4000, 0.5f}, {4, 2000, 0.5f}, {6, 3000, 0.5f}, {9, 5000, 0.5f}},
        {{7, 2000, 0.5f}, {10, 4000, 0.5f}, {9, 5000, 0.5f}, {11, 6000, 0.5f}},
        {{10, 4000, 0.5f}, {11, 6000, 0.5f}, {12, 8000, 0.5f}, {13, 8000, 1.0f}},
        {{14, 10000, 1.0f}},
    };
    for (size_t l = 0; l < levels.size(); ++l) {
        const PieceSpec* pieces = level_table[l].pieces;
        // Checked with ASSERT first, so that pieces[n] below stays within the level's list.
        ASSERT_EQ(piece_count(level_table[l]), static_cast<int32_t>(levels[l].size()));
        for (size_t n = 0; n < levels[l].size(); ++n) {
            const Piece& e = levels[l][n];
            // Compared as pointers: a piece must use its shape's own segment list, not an equal
            // copy of it.
            EXPECT_EQ(pieces[n].segments, target_shape(e.shape))
                << "level " << l + 1 << " piece " << n;
            EXPECT_EQ(pieces[n].max_score, e.max_score) << "level " << l + 1 << " piece " << n;
            EXPECT_EQ(pieces[n].start_radius, e.start_radius)
                << "level " << l + 1 << " piece " << n;
        }
        // The row straight after the last listed piece must be the terminator, with null segments
        // and a maximum score of zero.
        const PieceSpec& end = pieces[levels[l].size()];
        EXPECT_EQ(end.segments, nullptr);
        EXPECT_EQ(end.max_score, 0);
    }
}

} // namespace
