#pragma once

#include <string>

// The shortest signing key the server takes: the game's key is 10 characters.
constexpr size_t minimum_key_length = 10;

// The key that signs submissions: the first line of `key_file` when one is given, else the
// KARVELON_SUBMIT_KEY environment variable. Throws std::runtime_error when there is none,
// it cannot be read, or it is shorter than minimum_key_length. The message never holds the
// key itself.
std::string read_signing_key(const std::string& key_file);
