#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

// The largest reply the game takes: a header block of 16 KiB and a body of 1 MiB.
constexpr size_t http_max_header_bytes = 16 * 1024;
constexpr size_t http_max_body_bytes = 1024 * 1024;

// Where a reply's bytes come from: fills up to `capacity` bytes into `buffer` and returns
// how many came, 0 once the server has closed the connection. It raises its own errors.
using ReceiveBytes = std::function<size_t(char* buffer, size_t capacity)>;

// Reads one HTTP/1.1 reply: the header block 64 bytes at a time up to its blank line, the
// status line (only 200 is a success), the length and transfer-coding headers, then the
// body, up to its Content-Length or, without one, up to the close of the connection.
// Prints the header block and both lengths. Returns the body; every fault of the reply
// raises std::runtime_error with the message to show the player.
std::string read_http_reply(const ReceiveBytes& receive);

// What the client and the reply reader share: a failure raises std::runtime_error with the
// message to show the player; a progress line is a prefix, the text as it is, a line feed.
[[noreturn]] void http_fail(const std::string& message);
void print_progress(const char* prefix, std::string_view text);
