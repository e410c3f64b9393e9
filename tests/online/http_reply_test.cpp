#include "online/http_reply.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <string_view>

namespace {

// Hands out `reply` in pieces of at most `piece` bytes, then reports the close.
ReceiveBytes in_pieces(std::string_view reply, size_t piece) {
    return [reply, piece](char* buffer, size_t capacity) mutable {
        size_t n = std::min({capacity, piece, reply.size()});
        std::copy_n(reply.data(), n, buffer);
        reply.remove_prefix(n);
        return n;
    };
}

TEST(HttpReply, BodyIsTheSameHoweverTheReplyIsCutIntoPieces) {
    // The blank line falls on every possible boundary of the 64-byte header reads.
    const std::string headers =
        "HTTP/1.1 200 OK\r\nX-Pad: " + std::string(70, 'p') + "\r\nContent-Length: 11\r\n\r\n";
    for (size_t piece = 1; piece <= 70; ++piece) {
        SCOPED_TRACE(piece);
        EXPECT_EQ(read_http_reply(in_pieces(headers + "120 Ann\n9 B and more", piece)),
                  "120 Ann\n9 B");
        EXPECT_EQ(read_http_reply(in_pieces("HTTP/1.0 200 OK\r\n\r\nto the close", piece)),
                  "to the close");
    }
}

} // namespace
