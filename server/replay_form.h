#pragma once

#include <optional>
#include <string>
#include <string_view>

// A submission that carries its game's replay: the plain form (name, score, sign) and a
// `replay` field holding the replay file in URL-safe base64 (RFC 4648 section 5: A-Z a-z
// 0-9 '-' '_', the '=' padding optional), which may itself be percent-encoded.

// A body split into the plain form and the replay field's text, if there was one.
struct SplitSubmission {
    std::string plain_form;
    std::optional<std::string> replay_text;
};

// Takes the replay field out of a body, keeping the other fields in their order. A replay
// field given twice gives nullopt with a reason.
std::optional<SplitSubmission> split_replay_field(std::string_view body, std::string& reason);

// The replay field's text as the file's bytes (percent escapes undone, then
// base64url_decode); nullopt when it is not URL-safe base64.
std::optional<std::string> replay_from_field(std::string_view text);
