/*
 * Splits the replay field out of a form body, keeping its text undecoded, and turns that text into
 * the replay file's bytes.
 */
#include "replay_form.h"

#include "online/highscore_protocol.h"

std::optional<SplitSubmission> split_replay_field(std::string_view body, std::string& reason) {
    SplitSubmission split;
    bool first = true;
    size_t start = 0;
    for (;;) {
        size_t end = body.find('&', start);
        std::string_view field = body.substr(
            start, end == std::string_view::npos ? std::string_view::npos : end - start);
        // Only a field named exactly replay moves out: "name=a&replay=QUJD&score=5" gives plain
        // form "name=a&score=5" and replay text "QUJD"; a bare "replay" with no '=' stays in the
        // plain form.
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
