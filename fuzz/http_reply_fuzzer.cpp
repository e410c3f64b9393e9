// The high-score server's replies, read by the HTTP client's reply reader. The first byte
// says how the reply arrives: in pieces of that many bytes (0: as much as is asked for), as
// a server's writes would reach the socket.
#include "fuzz_support.h"
#include "online/http_reply.h"

#include <algorithm>
#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const size_t piece = data[0];
    std::string_view reply = as_text(data + 1, size - 1);
    size_t calls = 0;
    auto receive = [&](char* buffer, size_t capacity) {
        FUZZ_EXPECT(capacity > 0);
        FUZZ_EXPECT(++calls <= size + 1); // every call but the last one takes bytes
        size_t n = std::min({capacity, reply.size(), piece == 0 ? capacity : piece});
        std::copy_n(reply.data(), n, buffer);
        reply.remove_prefix(n);
        return n;
    };
    try {
        std::string body = read_http_reply(receive);
        FUZZ_EXPECT(body.size() <= http_max_body_bytes);
    } catch (const std::runtime_error&) {
    }
    return 0;
}
