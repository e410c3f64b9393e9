#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// A name's checks are the game's own: name_fault in online/highscore_protocol.h.

// Why a score cannot go on the list ("" when it can): it must be from 0 to 2^31 - 1.
std::string score_fault(int64_t score);

// Compares two texts in a time that does not depend on where they differ, so that the
// reply time tells nothing about how much of a forged signature was right.
bool same_text(std::string_view a, std::string_view b);
