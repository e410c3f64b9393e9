#pragma once

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

// The largest reply the game takes: a header block of 16 KiB and a body of 1 MiB.
constexpr size_t http_max_header_bytes = 16 * 1024;
constexpr size_t http_max_body_bytes = 1024 * 1024;
// The most of a refusal's body read for its reason.
constexpr size_t http_max_reason_bytes = 200;

// Where a reply's bytes come from: fills up to `capacity` bytes into `buffer` and returns
// how many came, 0 once the server has closed the connection. It raises its own errors.
using ReceiveBytes = std::function<size_t(char* buffer, size_t capacity)>;

// Reads one HTTP/1.1 reply: the header block 64 bytes at a time up to its blank line, the
// status line (only 200 is a success), the length and transfer-coding headers, then the
// body, up to its Content-Length or, without one, up to the close of the connection.
// Prints the header block and both lengths. Returns the body; every fault of the reply
// raises HttpError with the message to show the player. A reply of another status with a
// Content-Length has its body's first line read as the server's reason (at most
// http_max_reason_bytes of it).
std::string read_http_reply(const ReceiveBytes& receive);

// How a request failed.
enum class HttpFailure {
    no_answer, // no whole reply came: the name lookup, the connection, sending or receiving
               // failed, ran out of time, or the server closed the connection too soon
    status,    // the server answered with a status other than 200
    bad_reply, // what came back is no reply the game reads
};

// A failed request: the message to show the player, how it failed, and for a status
// reply its code and the first line of the reply's body (servers say why there), if any.
class HttpError : public std::runtime_error {
  public:
    HttpError(const std::string& message, HttpFailure kind, int status = 0,
              std::string server_reason = "")
        : std::runtime_error(message), kind(kind), status(status),
          server_reason(std::move(server_reason)) {}
    HttpFailure kind;
    int status;
    std::string server_reason;
};

// What the client and the reply reader share: a failure raises HttpError with the message
// to show the player; a progress line is a prefix, the text as it is, a line feed.
[[noreturn]] void http_fail(const std::string& message, HttpFailure kind = HttpFailure::no_answer);
void print_progress(const char* prefix, std::string_view text);
