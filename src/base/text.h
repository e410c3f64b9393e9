#pragma once

// The blanks between the words of a line in the game's text files (the pack index, the
// settings file, models and materials): space, tab, carriage return, vertical tab and
// form feed. A line feed ends the line instead.
constexpr bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}
