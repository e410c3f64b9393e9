/*
 * Sums a level record's piece scores, and writes and reads back the comma-separated text form that
 * stores them and that the replay worker sends back.
 */
#include "replay_result.h"

#include <charconv>

int64_t level_earnings(const LevelRecord& level) {
    int64_t sum = 0;
    for (int32_t score : level.piece_scores)
        sum += score;
    return sum;
}

std::string piece_scores_text(const std::vector<int32_t>& scores) {
    std::string text;
    for (size_t i = 0; i < scores.size(); ++i) {
        if (i > 0)
            text += ',';
        text += std::to_string(scores[i]);
    }
    return text;
}

std::vector<int32_t> piece_scores_from_text(const std::string& text) {
    std::vector<int32_t> scores;
    const char* at = text.data();
    const char* end = text.data() + text.size();
    // Each number must end at a comma or at the text's end: "120,87" gives [120,87], while
    // "120,,87" or "12x" gives an empty list.
    while (at < end) {
        int32_t value = 0;
        auto [next, error] = std::from_chars(at, end, value);
        if (error != std::errc() || (next != end && *next != ','))
            return {};
        scores.push_back(value);
        at = next == end ? end : next + 1;
    }
    return scores;
}
