/*
 * Checks the functions that turn a level's table entry and its per-piece scores into the briefing
 * text, the piece labels, the total, pass or fail, and whether the player is cheered. Every test
 * reads level_table directly. A change to a level's time limit, minimum, piece count or max scores
 * must therefore show up in the expected strings and numbers here.
 */
#include "turning/level_results.h"

#include <gtest/gtest.h>
#include <string>

namespace {

TEST(LevelResults, MissionTextAsTheBriefingShowsIt) {
    EXPECT_EQ(mission_text(level_table[0]), "Level 1: Introduction\n"
                                            "\n"
                                            "Out of work and out of luck, you answer an\n"
                                            "advertisement: a woodworks firm needs a turner.\n"
                                            "The foreman hands you a chisel and a few blanks.\n"
                                            "Show him what you can do!\n"
                                            "\n"
                                            "Time limit: 210 seconds\n"
                                            "Minimum required score: 1000");
    // After the briefing comes a blank line, then the time limit and the minimum, in level order.
    const char* tails[] = {
        "\n\nTime limit: 210 seconds\nMinimum required score: 1000",
        "\n\nTime limit: 180 seconds\nMinimum required score: 2000",
        "\n\nTime limit: 180 seconds\nMinimum required score: 4000",
        "\n\nTime limit: 120 seconds\nMinimum required score: 5000",
        "\n\nTime limit: 120 seconds\nMinimum required score: 7000",
        "\n\nTime limit: 40 seconds\nMinimum required score: 1000",
    };
    for (int32_t i = 0; i < level_count; ++i)
        EXPECT_EQ(mission_text(level_table[i]), std::string(level_table[i].briefing) + tails[i])
            << "level " << i + 1;
}

TEST(LevelResults, PieceLabels) {
    const PieceSpec* pieces = level_table[0].pieces;
    EXPECT_EQ(mission_piece_text(pieces[0]), "Max score: 1000");
    EXPECT_EQ(mission_piece_text(pieces[2]), "Max score: 2000");
    // The results label puts the earned score on its own line above the piece's maximum.
    EXPECT_EQ(results_piece_text(pieces[2], 1234), "Score: 1234\nMax score: 2000");
    EXPECT_EQ(results_piece_text(pieces[0], 0), "Score: 0\nMax score: 1000");
}

TEST(LevelResults, PassingNeedsTheMinimum) {
    for (int32_t i = 0; i < level_count; ++i) {
        const LevelSpec& level = level_table[i];
        EXPECT_TRUE(level_passed(level, level.min_score)) << "level " << i + 1;
        // One point below the minimum fails, so passing is an inclusive comparison at exactly
        // min_score.
        EXPECT_FALSE(level_passed(level, level.min_score - 1)) << "level " << i + 1;
    }
}

TEST(LevelResults, TheTotalAddsEachPieceOfTheLevel) {
    int32_t scores[max_pieces] = {};
    scores[0] = 1000;
    scores[1] = 999;
    scores[2] = 1;
    scores[3] = 5000; // past level 1's three pieces: not counted
    // Level 1 sums only its first three slots: 1000 + 999 + 1 = 2000.
    EXPECT_EQ(level_total(level_table[0], scores), 2000);
    // The total of 1000 is scores[0] alone, so level 6 counts a single piece.
    EXPECT_EQ(level_total(level_table[5], scores), 1000);
    scores[3] = 7;
    // 1000 + 999 + 1 + 7 = 2007, so level 2 counts four slots.
    EXPECT_EQ(level_total(level_table[1], scores), 2007);
}

TEST(LevelResults, CheerThresholdOfEachLevel) {
    // Level 1's 3000 is three quarters of its 4000, as the check below shows; the other levels are
    // pinned only as numbers.
    const int32_t thresholds[level_count] = {3000, 5250, 12000, 12750, 19500, 7500};
    for (int32_t i = 0; i < level_count; ++i) {
        const LevelSpec& level = level_table[i];
        EXPECT_EQ(cheer_threshold(level), thresholds[i]) << "level " << i + 1;
        EXPECT_TRUE(cheer_earned(level, thresholds[i])) << "level " << i + 1;
        // One below the threshold earns no cheer, so the threshold itself is inclusive.
        EXPECT_FALSE(cheer_earned(level, thresholds[i] - 1)) << "level " << i + 1;
    }
    // Level 1 with three pieces of 1000 each makes three quarters of its 4000 exactly.
    const int32_t scores[max_pieces] = {1000, 1000, 1000};
    EXPECT_TRUE(cheer_earned(level_table[0], level_total(level_table[0], scores)));
}

TEST(LevelResults, ALevelWithoutPiecesAlwaysCheers) {
    // The lone all-zero entry is read as no pieces: the total is 0, the threshold is 0, and 0
    // reaches both it and the minimum of 0.
    const PieceSpec no_pieces[] = {{nullptr, 0, 0, 0}};
    const LevelSpec empty{no_pieces, "Empty", "trelkpop.ogg", 10, 0};
    const int32_t scores[max_pieces] = {};
    EXPECT_EQ(level_total(empty, scores), 0);
    EXPECT_TRUE(cheer_earned(empty, 0));
    EXPECT_TRUE(level_passed(empty, 0));
}

} // namespace
