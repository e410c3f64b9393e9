/*
 * Defines the constant level table: for each level its pieces, briefing, an .ogg file name and two
 * numbers. Each piece list, and the table itself, ends in an all-null row. The static_asserts
 * check at compile time that each list has its expected length and that no level has more pieces
 * than max_pieces, the size of the per-piece tallies.
 */
#include "turning/progress.h"

#include <iterator>

namespace {
// The shape number becomes its target through target_shape, and every piece gets the same
// wood_heat_rate.
constexpr PieceSpec piece(int32_t shape, int32_t max_score, float start_radius) {
    return {target_shape(shape), max_score, start_radius, wood_heat_rate};
}
// The row with a null shape that closes each piece list.
constexpr PieceSpec end_of_pieces{nullptr, 0, 0, 0};

// Level 1 has three pieces worth 4000 at most, so cheer_threshold gives 3000. The third piece
// starts at radius 1.0, where the others start at 0.5.
constexpr PieceSpec level1_pieces[] = {piece(1, 1000, 0.5f), piece(2, 1000, 0.5f),
                                       piece(3, 2000, 1.0f), end_of_pieces};
// Level 2 has four pieces worth 7000 at most, so the crowd cheers from 5250.
constexpr PieceSpec level2_pieces[] = {piece(4, 2000, 0.5f), piece(5, 1000, 0.5f),
                                       piece(2, 1000, 0.5f), piece(6, 3000, 0.5f), end_of_pieces};
// Level 3 has five pieces worth 16000 at most, cheering from 12000.
constexpr PieceSpec level3_pieces[] = {piece(7, 2000, 0.5f), piece(8, 4000, 0.5f),
                                       piece(4, 2000, 0.5f), piece(6, 3000, 0.5f),
                                       piece(9, 5000, 0.5f), end_of_pieces};
// Level 4 is worth 17000 at most, cheering from 12750.
constexpr PieceSpec level4_pieces[] = {piece(7, 2000, 0.5f), piece(10, 4000, 0.5f),
                                       piece(9, 5000, 0.5f), piece(11, 6000, 0.5f), end_of_pieces};
// Level 5 is worth 26000 at most, cheering from 19500.
constexpr PieceSpec level5_pieces[] = {piece(10, 4000, 0.5f), piece(11, 6000, 0.5f),
                                       piece(12, 8000, 0.5f), piece(13, 8000, 1.0f), end_of_pieces};
// Level 6 is a single piece of 10000, cheering from 7500.
constexpr PieceSpec level6_pieces[] = {piece(14, 10000, 1.0f), end_of_pieces};

// The sizes count the end row, so level 1's size of 4 is three pieces and the end row.
static_assert(std::size(level1_pieces) == 4 && std::size(level2_pieces) == 5);
static_assert(std::size(level3_pieces) == 6 && std::size(level4_pieces) == 5);
static_assert(std::size(level5_pieces) == 5 && std::size(level6_pieces) == 2);

// Every level's pieces (the list less its end row) fit the per-piece tallies and labels,
// which hold max_pieces.
template <size_t N> constexpr bool fits_tallies(const PieceSpec (&)[N]) {
    // N - 1 leaves out the end row.
    return N - 1 <= max_pieces;
}
static_assert(fits_tallies(level1_pieces) && fits_tallies(level2_pieces) &&
                  fits_tallies(level3_pieces) && fits_tallies(level4_pieces) &&
                  fits_tallies(level5_pieces) && fits_tallies(level6_pieces),
              "a level has more pieces than max_pieces");

// Every body line is at most 58 characters.
constexpr const char* briefing1 = "Level 1: Introduction\n"
                                  "\n"
                                  "Out of work and out of luck, you answer an\n"
                                  "advertisement: a woodworks firm needs a turner.\n"
                                  "The foreman hands you a chisel and a few blanks.\n"
                                  "Show him what you can do!";
// Each briefing opens with the level's name and a blank line. mission_text adds another blank line
// and the limit and score after its last line.
constexpr const char* briefing2 = "Level 2: The beginning\n"
                                  "\n"
                                  "The foreman liked your first pieces.\n"
                                  "The orders get harder from here on, so have a\n"
                                  "look at the new tools in the shop.\n"
                                  "Keep them cool!";
constexpr const char* briefing3 = "Level 3: Rising\n"
                                  "\n"
                                  "Word of your work has spread through the firm.\n"
                                  "People already call you a turning master.\n"
                                  "Now prove them right!";
constexpr const char* briefing4 = "Level 4: Getting harder\n"
                                  "\n"
                                  "The orders pile up and you work day and night.\n"
                                  "The lathe hums in your sleep, and every shape\n"
                                  "starts to look the same.\n"
                                  "Don't give up now!";
constexpr const char* briefing5 = "Level 5: On to victory!\n"
                                  "\n"
                                  "Congratulations on getting this far.\n"
                                  "Few turners ever see these orders, and fewer\n"
                                  "still finish them.\n"
                                  "Victory is near!";
constexpr const char* briefing6 = "Level 6: Final showdown!\n"
                                  "\n"
                                  "One last piece stands between you and glory.\n"
                                  "A place in the hall of fame awaits.\n"
                                  "Make it count!";
} // namespace

// One row per level plus the all-null row that ends the table; listing more rows than level_count
// + 1 would not compile.
constexpr LevelSpec level_table[level_count + 1] = {
    {level1_pieces, briefing1, "trelkpop.ogg", 210, 1000},
    {level2_pieces, briefing2, "talttapop.ogg", 180, 2000},
    {level3_pieces, briefing3, "trelkpop.ogg", 180, 4000},
    {level4_pieces, briefing4, "lightsaberpop.ogg", 120, 5000},
    {level5_pieces, briefing5, "talttapop.ogg", 120, 7000},
    {level6_pieces, briefing6, "lightsaberpop.ogg", 40, 1000},
    {nullptr, nullptr, nullptr, 0, 0},
};
