/*
 * Formats one request as a single log line and writes lines to standard output one whole line at a
 * time under a shared lock.
 */
#include "request_log.h"

#include <cstdio>
#include <ctime>
#include <mutex>

namespace {
std::string printable(std::string_view text) {
    static const char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        // Space, control bytes, bytes from 0x7f up and the backslash itself are escaped, so blanks
        // stay field separators and a logged "\x41" cannot pass for an escape: "a b" becomes
        // "a\x20b".
        if (byte > 0x20 && byte < 0x7f && byte != '\\') {
            out.push_back(c);
        } else {
            out += "\\x";
            out.push_back(hex[byte >> 4]);
            out.push_back(hex[byte & 15]);
        }
    }
    // An empty field is written as "-" so every line keeps the same number of blank-separated
    // fields.
    return out.empty() ? "-" : out;
}

std::mutex log_mutex;
} // namespace

std::string request_log_line(std::chrono::system_clock::time_point when, std::string_view address,
                             std::string_view method, std::string_view path, int status,
                             std::chrono::steady_clock::duration duration) {
    using namespace std::chrono;
    auto since_epoch = duration_cast<milliseconds>(when.time_since_epoch()).count();
    std::time_t seconds = std::time_t(since_epoch / 1000);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char time_text[32];
    std::strftime(time_text, sizeof time_text, "%Y-%m-%dT%H:%M:%S", &utc);
    char tail[64];
    // The duration goes through microseconds, so 1234567 microseconds prints as "1234.567ms".
    std::snprintf(tail, sizeof tail, " %d %.3fms", status,
                  double(duration_cast<microseconds>(duration).count()) / 1000.0);
    char millis[8];
    std::snprintf(millis, sizeof millis, ".%03dZ ", int(since_epoch % 1000));
    return std::string(time_text) + millis + printable(address) + " " + printable(method) + " " +
           printable(path) + tail;
}

void write_log_line(const std::string& line) {
    std::lock_guard lock(log_mutex);
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}
