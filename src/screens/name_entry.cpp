#include "screens/name_entry.h"

#include <cstdint>

namespace {
// The code point of the UTF-8 sequence at `at`, advancing past it; -1 for a broken one.
int32_t next_code_point(std::string_view text, size_t& at) {
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
    const uint8_t lead = byte(at++);
    if (lead < 0x80)
        return lead;
    int length;
    int32_t code;
    if ((lead & 0xE0) == 0xC0) {
        length = 1;
        code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 2;
        code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 3;
        code = lead & 0x07;
    } else {
        return -1; // a continuation byte or an invalid lead
    }
    for (int i = 0; i < length; ++i) {
        if (at >= text.size() || (byte(at) & 0xC0) != 0x80)
            return -1;
        code = (code << 6) | (byte(at++) & 0x3F);
    }
    // Overlong forms spell a character with more bytes than it needs: not a character.
    static constexpr int32_t smallest[] = {0, 0x80, 0x800, 0x10000};
    return code < smallest[length] ? -1 : code;
}
} // namespace

void append_typed_text(std::string& name, std::string_view utf8) {
    size_t at = 0;
    while (at < utf8.size() && name.size() < highscore_name_max_bytes) {
        const int32_t code = next_code_point(utf8, at);
        // Only Latin-1 has one byte per character; its controls are no letters to send.
        if (code >= 0 && code <= 255 && is_name_byte(static_cast<uint8_t>(code)))
            name.push_back(static_cast<char>(static_cast<uint8_t>(code)));
    }
}

void erase_last_byte(std::string& name) {
    if (!name.empty())
        name.pop_back();
}

bool name_has_visible_character(const std::string& name) {
    for (char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte != ' ' && byte != 0xA0)
            return true;
    }
    return false;
}
