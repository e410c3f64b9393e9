#include "online/http_reply.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <stdexcept>
#include <string_view>

void http_fail(const std::string& message, HttpFailure kind) {
    throw HttpError(message, kind);
}

void print_progress(const char* prefix, std::string_view text) {
    std::fputs(prefix, stdout);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
}

namespace {

// The white-space separated words of a header line, read one at a time.
class Words {
  public:
    explicit Words(std::string_view line) : rest_(line) {}

    std::string_view next() {
        skip_space();
        size_t end = 0;
        while (end < rest_.size() && !is_space(rest_[end]))
            ++end;
        std::string_view word = rest_.substr(0, end);
        rest_.remove_prefix(end);
        return word;
    }

    // Reads a leading integer (after white space, with an optional sign) as a stream
    // would. False, with nothing consumed, when there is none or it does not fit.
    bool next_int(int& value) {
        std::string_view saved = rest_;
        skip_space();
        bool plus = !rest_.empty() && rest_[0] == '+';
        size_t at = !rest_.empty() && (plus || rest_[0] == '-') ? 1 : 0;
        size_t digits = at;
        while (digits < rest_.size() && rest_[digits] >= '0' && rest_[digits] <= '9')
            ++digits;
        // from_chars takes a minus sign but no plus.
        std::string_view number = rest_.substr(plus ? 1 : 0, digits - (plus ? 1 : 0));
        auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
        if (digits == at || error != std::errc() || end != number.data() + number.size()) {
            rest_ = saved;
            return false;
        }
        rest_.remove_prefix(digits);
        return true;
    }

    std::string_view rest() const { return rest_; }

  private:
    static bool is_space(char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
    }
    void skip_space() {
        while (!rest_.empty() && is_space(rest_.front()))
            rest_.remove_prefix(1);
    }
    std::string_view rest_;
};

// A length header's value: a plain decimal number no larger than the body the game takes;
// -2 when it is none.
long read_content_length(std::string_view word) {
    size_t value = 0;
    auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (word.empty() || word[0] < '0' || word[0] > '9' || error != std::errc() ||
        end != word.data() + word.size() || value > http_max_body_bytes)
        return -2;
    return static_cast<long>(value);
}

// What the header block says.
struct ReplyHead {
    int code = 0;
    std::string status_rest;  // the status line after the code
    long content_length = -1; // -1 when the reply has none
    std::string fault;        // the first header that the game cannot read, if any
};

// Reads the status line and the header lines that matter. A block that is no HTTP reply
// fails at once; a header the game cannot read is noted in `fault`, in the order of the
// lines, for a reply of status 200 to fail with.
ReplyHead read_header_block(std::string_view block) {
    ReplyHead head;
    bool status_line = true;
    while (!block.empty()) {
        size_t end = block.find("\r\n");
        Words words(block.substr(0, end));
        block.remove_prefix(end == std::string_view::npos ? block.size() : end + 2);
        if (status_line) {
            status_line = false;
            if (words.next().substr(0, 5) != "HTTP/")
                http_fail("Invalid HTTP reply", HttpFailure::bad_reply);
            words.next_int(head.code);
            head.status_rest = std::string(words.rest());
            continue;
        }
        std::string_view name = words.next();
        if (name == "Content-length:" || name == "Content-Length:") {
            head.content_length = read_content_length(words.next());
            if (head.content_length == -2 && head.fault.empty())
                head.fault = "Invalid HTTP reply";
        } else if (name == "Transfer-encoding:" || name == "Transfer-Encoding:") {
            if (words.next() == "chunked" && head.fault.empty())
                head.fault = "chunked encoding not supported";
        }
    }
    if (status_line)
        http_fail("Invalid HTTP reply", HttpFailure::bad_reply);
    return head;
}

// The first line of a refusal's body, as plain printable text.
std::string reason_line(std::string_view body) {
    std::string line;
    for (char c : body.substr(0, body.find('\n'))) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7f)
            line += c;
    }
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    return line;
}

// A reply of a status other than 200 fails with its code. The server's reason is read
// from a body whose length is given (never waiting for a close that may not come); a
// reason that cannot be read is left out.
[[noreturn]] void fail_with_status(const ReplyHead& head, std::string body,
                                   const ReceiveBytes& receive) {
    const std::string message =
        "HTTP error (" + std::to_string(head.code) + "): " + head.status_rest;
    if (head.content_length < 0 || !head.fault.empty())
        throw HttpError(message, HttpFailure::status, head.code);
    const size_t wanted = std::min(static_cast<size_t>(head.content_length), http_max_reason_bytes);
    try {
        char piece[64];
        while (body.size() < wanted) {
            size_t got = receive(piece, std::min(wanted - body.size(), sizeof piece));
            if (got == 0)
                break;
            body.append(piece, got);
        }
    } catch (const std::runtime_error&) {
        // The code says enough.
    }
    throw HttpError(message, HttpFailure::status, head.code,
                    reason_line(std::string_view(body).substr(0, wanted)));
}

} // namespace

std::string read_http_reply(const ReceiveBytes& receive) {
    // The header block, 64 bytes at a time, up to the blank line that ends it.
    std::string buffer;
    size_t header_end = std::string::npos;
    while (header_end == std::string::npos) {
        if (buffer.size() >= http_max_header_bytes)
            http_fail("Invalid HTTP reply", HttpFailure::bad_reply);
        char piece[64];
        size_t got = receive(piece, sizeof piece);
        if (got == 0)
            http_fail("HTTP connection terminated early");
        size_t search_from = buffer.size() < 3 ? 0 : buffer.size() - 3;
        buffer.append(piece, got);
        header_end = buffer.find("\r\n\r\n", search_from);
    }
    size_t h = header_end + 4;
    if (h > http_max_header_bytes)
        http_fail("Invalid HTTP reply", HttpFailure::bad_reply);
    print_progress("headers: ", std::string_view(buffer).substr(0, h));

    const ReplyHead head = read_header_block(std::string_view(buffer).substr(0, header_end));
    if (head.code != 200)
        fail_with_status(head, buffer.substr(h), receive);
    if (!head.fault.empty())
        http_fail(head.fault, HttpFailure::bad_reply);
    const long content_length = head.content_length;
    std::printf("HTTP reply length %ld\n", content_length);

    // The body: what came with the headers, then up to the length or to the close.
    std::string reply_body = buffer.substr(h);
    char piece[4096];
    if (content_length >= 0) {
        const size_t length = static_cast<size_t>(content_length);
        if (reply_body.size() > length)
            reply_body.resize(length);
        while (reply_body.size() < length) {
            size_t missing = length - reply_body.size();
            size_t got = receive(piece, std::min(missing, sizeof piece));
            if (got == 0)
                http_fail("HTTP connection terminated early");
            reply_body.append(piece, got);
        }
    } else {
        while (size_t got = receive(piece, sizeof piece)) {
            if (reply_body.size() + got > http_max_body_bytes)
                http_fail("Invalid HTTP reply", HttpFailure::bad_reply);
            reply_body.append(piece, got);
        }
    }

    std::printf("received %zu bytes\n", reply_body.size());
    return reply_body;
}
