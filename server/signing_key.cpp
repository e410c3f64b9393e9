/*
 * Reads the submission signing key from a file when a path is given, else from the
 * KARVELON_SUBMIT_KEY environment variable. Either source goes through checked_key, which keeps
 * the first line only, drops a trailing carriage return and rejects a key shorter than
 * minimum_key_length.
 */
#include "signing_key.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace {
std::string checked_key(std::string key, const std::string& where) {
    // The first line only; a file written by an editor ends with a line feed.
    size_t end = key.find('\n');
    if (end != std::string::npos)
        key.resize(end);
    // The cut above leaves a '\r' behind on a file saved with CRLF endings, so "k\r\n" gives the
    // key "k".
    if (!key.empty() && key.back() == '\r')
        key.pop_back();
    if (key.size() < minimum_key_length)
        throw std::runtime_error("the signing key in " + where + " is " +
                                 std::to_string(key.size()) + " characters long; it needs " +
                                 std::to_string(minimum_key_length) + " or more");
    return key;
}
} // namespace

std::string read_signing_key(const std::string& key_file) {
    if (!key_file.empty()) {
        std::ifstream in(key_file, std::ios::binary);
        if (!in)
            throw std::runtime_error("cannot read the key file " + key_file + ": " +
                                     std::strerror(errno));
        std::string key;
        // Reads up to a NUL byte, which in a text file means the whole file; checked_key then cuts
        // it at the first line feed.
        std::getline(in, key, '\0');
        return checked_key(key, key_file);
    }
    const char* key = std::getenv("KARVELON_SUBMIT_KEY");
    if (!key)
        throw std::runtime_error("no signing key: give --key-file FILE or set KARVELON_SUBMIT_KEY");
    return checked_key(key, "KARVELON_SUBMIT_KEY");
}
