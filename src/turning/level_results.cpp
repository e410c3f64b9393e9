/*
 * Builds the briefing and result texts for a level and decides from its piece scores whether it is
 * passed and whether the crowd cheers.
 */
#include "turning/level_results.h"

#include "base/format.h"

#include <algorithm>

namespace {
// The pieces of a level that have a tally (all of them in the level table).
int32_t tallied_pieces(const LevelSpec& level) {
    // Clamped so the per-piece arrays of max_pieces entries are never read past their end.
    return std::min(piece_count(level), max_pieces);
}
} // namespace

std::string mission_text(const LevelSpec& level) {
    return format_string("%s\n\nTime limit: %d seconds\nMinimum required score: %d", level.briefing,
                         level.time_limit, level.min_score);
}

std::string mission_piece_text(const PieceSpec& piece) {
    return format_string("Max score: %d", piece.max_score);
}

std::string results_piece_text(const PieceSpec& piece, int32_t score) {
    return format_string("Score: %d\nMax score: %d", score, piece.max_score);
}

int32_t level_total(const LevelSpec& level, const int32_t* piece_scores) {
    int32_t total = 0;
    for (int32_t i = 0, n = tallied_pieces(level); i < n; ++i)
        total += piece_scores[i];
    return total;
}

bool level_passed(const LevelSpec& level, int32_t total) {
    return total >= level.min_score;
}

int32_t cheer_threshold(const LevelSpec& level) {
    int32_t most = 0;
    for (int32_t i = 0, n = tallied_pieces(level); i < n; ++i)
        most += level.pieces[i].max_score;
    // Multiplied before the truncating division: pieces worth 1000, 1000 and 2000 give 3000, and a
    // maximum of 1001 gives 750.
    return 3 * most / 4;
}

bool cheer_earned(const LevelSpec& level, int32_t total) {
    return piece_count(level) == 0 || total >= cheer_threshold(level);
}
