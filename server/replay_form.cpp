#include "replay_form.h"

#include "online/highscore_protocol.h"

namespace {
constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

int sextet(char c) {
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '-')
        return 62;
    if (c == '_')
        return 63;
    return -1;
}
} // namespace

std::optional<SplitSubmission> split_replay_field(std::string_view body, std::string& reason) {
    SplitSubmission split;
    bool first = true;
    size_t start = 0;
    for (;;) {
        size_t end = body.find('&', start);
        std::string_view field =
            body.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (field.substr(0, 7) == "replay=") {
            if (split.replay_text) {
                reason = "repeated field replay";
                return std::nullopt;
            }
            split.replay_text = std::string(field.substr(7));
        } else {
            if (!first)
                split.plain_form += '&';
            split.plain_form += field;
            first = false;
        }
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return split;
}

std::optional<std::string> replay_from_field(std::string_view text) {
    std::optional<std::string> decoded = url_decode(text);
    if (!decoded)
        return std::nullopt;
    return base64url_decode(*decoded);
}

std::string base64url_encode(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        uint32_t v = uint32_t(uint8_t(bytes[i])) << 16 | uint32_t(uint8_t(bytes[i + 1])) << 8 |
                     uint32_t(uint8_t(bytes[i + 2]));
        out += alphabet[v >> 18];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        out += alphabet[v & 63];
    }
    size_t rest = bytes.size() - i;
    if (rest > 0) {
        uint32_t v = uint32_t(uint8_t(bytes[i])) << 16;
        if (rest == 2)
            v |= uint32_t(uint8_t(bytes[i + 1])) << 8;
        out += alphabet[v >> 18];
        out += alphabet[(v >> 12) & 63];
        out += rest == 2 ? alphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::optional<std::string> base64url_decode(std::string_view text) {
    size_t padding = 0;
    while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=')
        ++padding;
    std::string_view digits = text.substr(0, text.size() - padding);
    // Padding, where given, makes whole groups of four; a lone digit is never whole.
    if (digits.size() % 4 == 1 || (padding > 0 && (digits.size() + padding) % 4 != 0))
        return std::nullopt;
    std::string out;
    out.reserve(digits.size() * 3 / 4);
    uint32_t bits = 0;
    int count = 0;
    for (char c : digits) {
        int v = sextet(c);
        if (v < 0)
            return std::nullopt;
        bits = bits << 6 | uint32_t(v);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out += char((bits >> count) & 0xff);
        }
    }
    // The bits left over must be zero, so that every file has one spelling.
    if ((bits & ((1u << count) - 1)) != 0)
        return std::nullopt;
    return out;
}

std::string replay_submission_form(std::string_view name, int32_t score, std::string_view key,
                                   std::string_view replay) {
    return submission_form(name, score, key) + "&replay=" + base64url_encode(replay);
}
