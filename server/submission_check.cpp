/*
 * Checks on a submission: score_fault limits a score to 0 through the int32_t maximum, and
 * same_text compares texts by OR-ing every byte difference without stopping early.
 */
#include "submission_check.h"

#include <limits>

std::string score_fault(int64_t score) {
    if (score < 0)
        return "negative score";
    if (score > std::numeric_limits<int32_t>::max())
        return "score does not fit 32 bits";
    return "";
}

bool same_text(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (size_t i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}
