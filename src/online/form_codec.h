#pragma once

#include <optional>
#include <string>
#include <string_view>

// The two encodings a form body is made of, as pure code: URL-safe base64 for bytes that
// travel as text (a replay file), and the percent escapes of
// application/x-www-form-urlencoded, with a builder for whole bodies. The game writes its
// submissions with these, the server reads them back with these, and the tests use the same.

// Bytes in URL-safe base64 (RFC 4648 section 5: the alphabet A-Z a-z 0-9 '-' '_'). Without
// padding unless `padded`: the digits alone need no escaping in a form.
std::string base64url_encode(std::string_view bytes, bool padded = false);

// The reverse, strict: only the URL-safe alphabet, the '=' padding optional but then only at
// the end and only as much as completes the last group of four, and the unused bits of the
// last digit zero, so that every byte string has one spelling (two with padding). nullopt
// for anything else.
std::optional<std::string> base64url_decode(std::string_view text);

// ASCII letters and digits stay as they are; every other byte becomes "%XX" in upper case.
std::string url_encode(std::string_view bytes);

// The reverse of a form's encoding: "%XX" (either case) is the byte, '+' is a blank. A '%'
// without two hexadecimal digits after it gives nullopt.
std::optional<std::string> url_decode(std::string_view text);

// A form body, field by field in the order added: "name=value&name=value".
class FormBuilder {
  public:
    // A field whose value is escaped with url_encode.
    FormBuilder& field(std::string_view name, std::string_view value);
    // A field whose value is known to need no escaping (decimal numbers, hexadecimal,
    // URL-safe base64): taken as it is. Throws std::invalid_argument for a value holding a
    // byte that would change the form ('&', '=', '+', '%', a blank or a control).
    FormBuilder& plain_field(std::string_view name, std::string_view value);
    // A field holding bytes in URL-safe base64 (unpadded, as base64url_encode gives it).
    FormBuilder& base64_field(std::string_view name, std::string_view bytes);

    const std::string& body() const { return body_; }

  private:
    void start(std::string_view name);
    std::string body_;
};
