#pragma once

#include "online/highscore_protocol.h"

#include <string>
#include <string_view>

// Adds typed text (UTF-8, as the window system delivers it) to the name: each character
// from U+0020 to U+00FF that is a name byte (is_name_byte) becomes its one Latin-1 byte,
// which the font renders; other characters, control characters (U+007F to U+009F among
// them) and broken sequences are left out. Nothing is added once the name holds
// highscore_name_max_bytes; further characters are ignored.
void append_typed_text(std::string& name, std::string_view utf8);

// Whether the name shows anything: a byte other than a space (or the no-break space).
// Enter sends a name only then.
bool name_has_visible_character(const std::string& name);

// Drops the name's last byte, if it has one.
void erase_last_byte(std::string& name);
