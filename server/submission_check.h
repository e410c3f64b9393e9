#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The longest name the list keeps, in bytes.
constexpr size_t max_name_length = 32;

// Why a name cannot go on the list ("" when it can). A name is at most max_name_length
// bytes and holds no control character: no C0 control (line feed and carriage return
// included, which would break the list's lines), no DEL and no Latin-1 C1 control. Every
// other byte, Latin-1 letters included, is kept as it is; the name may be empty.
std::string name_fault(std::string_view name);

// Why a score cannot go on the list ("" when it can): it must be from 0 to 2^31 - 1.
std::string score_fault(int64_t score);

// Compares two texts in a time that does not depend on where they differ, so that the
// reply time tells nothing about how much of a forged signature was right.
bool same_text(std::string_view a, std::string_view b);
