#pragma once

#include <cstdint>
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

// The replay field's text as the file's bytes; nullopt when it is not URL-safe base64.
std::optional<std::string> replay_from_field(std::string_view text);

std::string base64url_encode(std::string_view bytes);
// Strict: only the URL-safe alphabet, padding only at the end and only as much as fits.
std::optional<std::string> base64url_decode(std::string_view text);

// A signed submission with its replay, as the game posts it.
std::string replay_submission_form(std::string_view name, int32_t score, std::string_view key,
                                   std::string_view replay);
