/*
 * Turns the high-score exchange into text and back: the game builds a signed form through
 * FormBuilder and reads the list with parse_highscores; the server reads the form with
 * parse_submission_form and writes the list with format_highscores. The signature is the SHA-1 of
 * signing_text, over the same name and score the form carries. Parsers stop at the first fault and
 * report it in HighscoreList::error or in `reason`; server choice and plain fields throw instead.
 */
#include "online/highscore_protocol.h"

#include "online/sha1.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

namespace {
bool is_ascii_letter_or_digit(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The blanks that may stand before a score.
bool is_space_or_tab(char c) {
    return c == ' ' || c == '\t';
}

// Reads the leading integer of a list line (after any blanks, with an optional sign) and
// leaves `line` at the rest. False when the line does not begin with a number that fits.
bool read_score(std::string_view& line, int32_t& score) {
    // E.g. " -12 Anna" gives -12 and leaves " Anna"; a sign with no digit after it, or no digit at
    // all, returns false with line unchanged.
    size_t at = 0;
    while (at < line.size() && is_space_or_tab(line[at]))
        ++at;
    bool negative = false;
    if (at < line.size() && (line[at] == '-' || line[at] == '+')) {
        negative = line[at] == '-';
        ++at;
    }
    size_t digits = at;
    while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9')
        ++digits;
    if (digits == at)
        return false;
    // Read the digits with their sign so that the most negative score fits too.
    std::string number = negative ? "-" : "";
    number.append(line.substr(at, digits - at));
    // from_chars reports values beyond int32_t as out of range, so "2147483648" fails while
    // "-2147483648" fits; a '+' was dropped above, as from_chars does not take it.
    auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), score);
    if (error != std::errc() || end != number.data() + number.size())
        return false;
    line.remove_prefix(digits);
    return true;
}

// The three fields every submission begins with, in their order.
FormBuilder signed_fields(std::string_view name, int32_t score, std::string_view key) {
    FormBuilder form;
    // The name is escaped, but the signature is taken over the unescaped name; the score's decimal
    // text, with any '-', passes plain_field.
    form.field("name", name)
        .plain_field("score", std::to_string(score))
        .plain_field("sign", submission_sign(key, score, name));
    return form;
}

bool is_blank_line(std::string_view line) {
    for (char c : line)
        if (!is_space_or_tab(c))
            return false;
    return true;
}
} // namespace

HighscoreList parse_highscores(std::string_view body) {
    HighscoreList list;
    int line_number = 0;
    // Stops after highscore_list_size entries, so lines after the fifth are never read and cannot
    // set error.
    while (!body.empty() && static_cast<int>(list.entries.size()) < highscore_list_size) {
        size_t end = body.find('\n');
        std::string_view line = body.substr(0, end);
        // Without a line feed the rest of the body is the last line, and the loop ends after it.
        body.remove_prefix(end == std::string_view::npos ? body.size() : end + 1);
        // Counted for every line, blank ones too, so the number in error is the line's place in
        // the reply.
        ++line_number;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // A line of only blanks and tabs, or one that held only a '\r', is skipped.
        if (is_blank_line(line))
            continue;
        int32_t score = 0;
        if (!read_score(line, score)) {
            list.error = "Invalid high score list (line " + std::to_string(line_number) + ")";
            break;
        }
        list.entries.push_back({score, std::string(line)});
    }
    return list;
}

// E.g. key "k", score -7 and name "Anna" give "k -7 Anna"; the name goes in as given, unescaped.
std::string signing_text(std::string_view key, int32_t score, std::string_view name) {
    std::string text(key);
    text += ' ';
    text += std::to_string(score);
    text += ' ';
    text += name;
    return text;
}

std::string submission_sign(std::string_view key, int32_t score, std::string_view name) {
    return sha1_hex(signing_text(key, score, name));
}

std::string submission_form(std::string_view name, int32_t score, std::string_view key) {
    return signed_fields(name, score, key).body();
}

std::string submission_form_with_replay(std::string_view name, int32_t score, std::string_view key,
                                        std::string_view replay) {
    return signed_fields(name, score, key).base64_field("replay", replay).body();
}

std::optional<SubmissionForm> parse_submission_form(std::string_view body, std::string& reason) {
    std::optional<std::string> name, score_text, sign;
    // Splits on '&', then on the first '='; an empty body, a field with no '=' or a trailing '&'
    // all give "malformed field".
    while (true) {
        size_t end = body.find('&');
        std::string_view field = body.substr(0, end);
        size_t equals = field.find('=');
        if (equals == std::string_view::npos) {
            reason = "malformed field";
            return std::nullopt;
        }
        std::string_view key = field.substr(0, equals);
        // Field names are compared as sent, without decoding, so an escaped "name" is an unknown
        // field, and so is a replay field.
        std::optional<std::string>* slot = key == "name"    ? &name
                                           : key == "score" ? &score_text
                                           : key == "sign"  ? &sign
                                                            : nullptr;
        if (!slot) {
            reason = "unknown field";
            return std::nullopt;
        }
        if (slot->has_value()) {
            reason = "repeated field " + std::string(key);
            return std::nullopt;
        }
        *slot = url_decode(field.substr(equals + 1));
        if (!slot->has_value()) {
            reason = "malformed escape in " + std::string(key);
            return std::nullopt;
        }
        if (end == std::string_view::npos)
            break;
        body.remove_prefix(end + 1);
    }
    if (!name || !score_text || !sign) {
        // Only the first missing field is named, checked in the order name, score, sign.
        reason = std::string("missing field ") + (!name ? "name" : !score_text ? "score" : "sign");
        return std::nullopt;
    }

    // A decimal integer, nothing around it (from_chars takes a minus sign but no plus).
    SubmissionForm form{std::move(*name), 0, std::move(*sign)};
    const char* first = score_text->data();
    const char* last = first + score_text->size();
    // Checked only once all three fields are present, so a missing field is reported before a
    // malformed score; a leading blank or '+' makes the score malformed.
    auto [end, error] = std::from_chars(first, last, form.score);
    if (score_text->empty() || error != std::errc() || end != last) {
        reason = "malformed score";
        return std::nullopt;
    }
    return form;
}

std::string format_highscores(const std::vector<HighscoreEntry>& entries) {
    std::string out;
    for (const HighscoreEntry& entry : entries) {
        out += std::to_string(entry.score);
        out += ' ';
        for (char c : entry.name)
            out.push_back(c == '\n' || c == '\r' ? ' ' : c);
        out += '\n';
    }
    return out;
}

bool is_host_name(std::string_view host) {
    if (host.empty() || host.size() > 253)
        return false;
    for (char c : host)
        if (!is_ascii_letter_or_digit(static_cast<unsigned char>(c)) && c != '-' && c != '.' &&
            c != '_')
            return false;
    return true;
}

std::optional<HostPort> parse_host_port(std::string_view text) {
    size_t colon = text.find(':');
    // The host is everything before the first colon; a second colon falls into the port and fails
    // the digit check, as in "a:1:2".
    HostPort result{std::string(text.substr(0, colon)), 80};
    if (!is_host_name(result.host))
        return std::nullopt;
    if (colon == std::string_view::npos)
        return result;

    std::string_view port = text.substr(colon + 1);
    unsigned value = 0;
    // Only digits pass, so a sign or blank fails here before from_chars; "host:" leaves an empty
    // port and fails below.
    for (char c : port)
        if (c < '0' || c > '9')
            return std::nullopt;
    auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), value);
    // 0 and values above 65535 are refused, as is one too large for unsigned, which from_chars
    // reports as out of range.
    if (port.empty() || error != std::errc() || end != port.data() + port.size() || value == 0 ||
        value > 65535)
        return std::nullopt;
    result.port = static_cast<uint16_t>(value);
    return result;
}

HostPort choose_highscore_server(std::string_view override_value, std::string_view built_in) {
    const std::string_view text = override_value.empty() ? built_in : override_value;
    std::optional<HostPort> server = parse_host_port(text);
    // A malformed override that is set is an error of its own: the built-in server is not tried in
    // its place.
    if (!server) {
        if (!override_value.empty())
            throw std::runtime_error("KARVELON_HIGHSCORE_SERVER must be host[:port], not \"" +
                                     std::string(override_value) + "\"");
        throw std::runtime_error("The built-in high-score server \"" + std::string(built_in) +
                                 "\" is no host[:port]");
    }
    return *server;
}

std::string name_fault(std::string_view name) {
    // The length is checked before the bytes, so a long name holding a control byte is reported as
    // too long.
    if (name.size() > highscore_name_max_bytes)
        return "name longer than " + std::to_string(highscore_name_max_bytes) + " bytes";
    for (char c : name)
        if (!is_name_byte(static_cast<unsigned char>(c)))
            return "control character in name";
    return "";
}
