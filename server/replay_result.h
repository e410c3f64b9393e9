#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One level of a game as its replay re-ran it on the server: the money after the level
// (after its payouts and whatever the shop took) and the score of each of its pieces.
struct LevelRecord {
    int32_t level = 0; // 1 for the first level
    int32_t money_after = 0;
    std::vector<int32_t> piece_scores;
};

// What a level paid: the sum of its pieces' scores.
int64_t level_earnings(const LevelRecord& level);

// The piece scores as stored: decimal numbers split by commas ("120,87,0"), and back. A
// text that does not read gives an empty list.
std::string piece_scores_text(const std::vector<int32_t>& scores);
std::vector<int32_t> piece_scores_from_text(const std::string& text);
