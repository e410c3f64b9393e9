/*
 * Encodes and decodes the pieces of a form body: URL-safe base64 through 24-bit groups, percent
 * escapes byte by byte, and FormBuilder, which joins name=value pairs with '&'. The encoders
 * cannot fail; both decoders return nullopt at the first input they cannot take. The three field
 * methods differ only in how the value is written; each calls start first, which adds the
 * separator and the escaped name.
 */
#include "online/form_codec.h"

#include <cstdint>
#include <stdexcept>

namespace {
constexpr char base64url_digits[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// The index of c in base64url_digits, or -1 for any other character, '=' included.
int base64url_value(char c) {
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

bool is_ascii_letter_or_digit(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

int hex_value(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Bytes that may stand in a form value without escaping: printable ASCII that is none of
// the form's own marks.
bool needs_no_escape(unsigned char c) {
    return c > 0x20 && c < 0x7f && c != '&' && c != '=' && c != '+' && c != '%' && c != '#';
}
} // namespace

std::string base64url_encode(std::string_view bytes, bool padded) {
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    // Three bytes make four digits; a last group of one or two bytes makes two or three,
    // and the padding fills it to four.
    for (size_t i = 0; i < bytes.size(); i += 3) {
        // n is the number of bytes in this group: 3, except in a short last one; 4 bytes give
        // groups of 3 and 1, so six digits unpadded.
        const size_t n = bytes.size() - i < 3 ? bytes.size() - i : 3;
        uint32_t group = uint32_t(uint8_t(bytes[i])) << 16;
        if (n > 1)
            group |= uint32_t(uint8_t(bytes[i + 1])) << 8;
        if (n > 2)
            group |= uint32_t(uint8_t(bytes[i + 2]));
        // n + 1 digits, six bits each from the top of the 24; one byte gives bits 18..23 and
        // 12..17, the second holding four zero bits.
        for (size_t d = 0; d <= n; ++d)
            text += base64url_digits[(group >> (18 - 6 * d)) & 63];
        if (padded)
            text.append(3 - n, '=');
    }
    return text;
}

std::optional<std::string> base64url_decode(std::string_view text) {
    size_t padding = 0;
    // At most two trailing '=' count as padding; a third stays among the digits and fails as an
    // invalid character.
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
        const int v = base64url_value(c);
        if (v < 0)
            return std::nullopt;
        bits = bits << 6 | uint32_t(v);
        count += 6;
        // A byte is emitted whenever eight bits are waiting, so count stays below 8; the bits
        // shifted out of the top of the 32 are never read.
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

std::string url_encode(std::string_view bytes) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        auto byte = static_cast<unsigned char>(c);
        if (is_ascii_letter_or_digit(byte)) {
            out.push_back(c);
        } else {
            out.push_back('%');
            // Upper nibble first, so a blank becomes "%20"; '-' and '_' are escaped too, since
            // only letters and digits stay.
            out.push_back(hex[byte >> 4]);
            out.push_back(hex[byte & 15]);
        }
    }
    return out;
}

std::optional<std::string> url_decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '+') {
            out.push_back(' ');
        } else if (c == '%') {
            // A '%' needs two more characters after it, so "%4" at the end of the text is refused.
            if (text.size() - i < 3)
                return std::nullopt;
            int high = hex_value(text[i + 1]);
            int low = hex_value(text[i + 2]);
            if (high < 0 || low < 0)
                return std::nullopt;
            out.push_back(static_cast<char>(high * 16 + low));
            i += 2;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

void FormBuilder::start(std::string_view name) {
    // The '&' goes only between fields: after any field the body holds at least '=', so only the
    // first field sees it empty.
    if (!body_.empty())
        body_ += '&';
    body_ += url_encode(name);
    body_ += '=';
}

FormBuilder& FormBuilder::field(std::string_view name, std::string_view value) {
    start(name);
    body_ += url_encode(value);
    return *this;
}

FormBuilder& FormBuilder::plain_field(std::string_view name, std::string_view value) {
    // Every byte is checked before anything is written, so a rejected value leaves body_ as it
    // was.
    for (char c : value)
        if (!needs_no_escape(static_cast<unsigned char>(c)))
            throw std::invalid_argument("form field " + std::string(name) +
                                        " holds a byte that needs escaping");
    start(name);
    body_ += value;
    return *this;
}

FormBuilder& FormBuilder::base64_field(std::string_view name, std::string_view bytes) {
    start(name);
    body_ += base64url_encode(bytes);
    return *this;
}
