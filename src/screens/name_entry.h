#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// A high-score name is at most this many bytes: the server keeps no longer name, and the
// signature covers exactly the bytes sent. Further characters are ignored.
constexpr size_t max_name_bytes = 32;

// Adds typed text (UTF-8, as the window system delivers it) to the name: each printable
// character from U+0020 to U+00FF becomes its one Latin-1 byte, which the font renders;
// other characters, control characters (U+007F to U+009F among them) and broken sequences are left
// out. Nothing is added once the name holds max_name_bytes.
void append_typed_text(std::string& name, std::string_view utf8);

// Drops the name's last byte, if it has one.
void erase_last_byte(std::string& name);
