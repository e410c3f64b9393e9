#pragma once

#include "online/form_codec.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the game and the high-score server say to each other, as pure code: the list the
// server serves, the signed submission form the game posts, and the server's address.

// The list holds the five best scores, best first.
constexpr int highscore_list_size = 5;

// The two requests the game makes: GET the list, POST a submission. Written without the
// leading slash, as http_request takes them; the server's routes add it.
constexpr std::string_view highscore_list_path = "Karvelon/highscores.txt";
constexpr std::string_view highscore_submit_path = "Karvelon/submit.php";

// The port the high-score server listens on unless told otherwise.
constexpr uint16_t highscore_default_port = 8765;

// A name on the list is at most this many bytes: the server keeps no longer name, and
// the signature covers exactly the bytes sent.
constexpr size_t highscore_name_max_bytes = 32;

// True for a byte a name may hold: every Latin-1 byte but the controls (C0, which holds
// the line feed and carriage return that would break the list's lines, DEL and C1).
constexpr bool is_name_byte(unsigned char byte) {
    return byte >= 0x20 && !(byte >= 0x7f && byte < 0xa0);
}

// Why a name cannot go on the list ("" when it can): longer than highscore_name_max_bytes,
// or a byte that is no name byte. The name may be empty.
std::string name_fault(std::string_view name);

// One line of the list: the score, then the name, which is the rest of the line after the
// number (normally beginning with the separating blank, which is kept).
struct HighscoreEntry {
    int32_t score;
    std::string name;
};

struct HighscoreList {
    std::vector<HighscoreEntry> entries;
    std::string error; // empty when every line was read; otherwise a message for the screen
};

// Reads at most five entries from a list reply. Blank lines and a carriage return ending a
// line are skipped. A line that is no entry (no leading number, or one that does not fit 32
// bits, such as an HTML page instead of the list) ends the reading: the entries before it
// are kept and `error` says what went wrong. Never throws.
HighscoreList parse_highscores(std::string_view body);

// The text a submission signs: key, blank, score in decimal, blank, name as typed.
std::string signing_text(std::string_view key, int32_t score, std::string_view name);

// The signature of a submission: the SHA-1 of its signing text in lower-case hexadecimal.
std::string submission_sign(std::string_view key, int32_t score, std::string_view name);

// The POST body of a submission: "name=<url-encoded name>&score=<score>&sign=<signature>".
std::string submission_form(std::string_view name, int32_t score, std::string_view key);

// A submission with the game's replay: the plain form above, then "&replay=" and the replay
// file in URL-safe base64 without padding (base64url_encode). The signature is the plain
// form's.
std::string submission_form_with_replay(std::string_view name, int32_t score, std::string_view key,
                                        std::string_view replay);

// A submission as the server reads it back. The score is wider than the game's so that the
// server can tell an out-of-range score from a malformed one.
struct SubmissionForm {
    std::string name; // decoded
    int64_t score;
    std::string sign; // decoded
};

// Parses a POST body name=..&score=..&sign=.. (any field order, each exactly once, no other
// field; the score a decimal integer with an optional minus sign). On malformed input
// returns nullopt and puts a short reason in `reason`.
std::optional<SubmissionForm> parse_submission_form(std::string_view body, std::string& reason);

// The server's list reply: one "score name\n" line per entry, with one blank between the
// score and the name as the player typed it. A line feed or carriage return inside a name
// becomes a blank, so that no name can add or break a line. parse_highscores gives such a
// name back with its leading blank.
std::string format_highscores(const std::vector<HighscoreEntry>& entries);

// Where the high-score server listens.
struct HostPort {
    std::string host;
    uint16_t port;
};

// The server the game talks to: `override_value` (the KARVELON_HIGHSCORE_SERVER setting)
// when it is not empty, else `built_in`. Raises std::runtime_error naming the one that is
// no host[:port].
HostPort choose_highscore_server(std::string_view override_value, std::string_view built_in);

// True when `host` can be a host name or a dotted IPv4 address: letters, digits, '-', '.'
// and '_', at most 253 characters. Nothing else can reach a name lookup or a request line.
bool is_host_name(std::string_view host);

// Reads "host[:port]"; the port is 80 when absent. Gives nullopt for an empty or malformed
// host, or a port that is not a decimal number from 1 to 65535.
std::optional<HostPort> parse_host_port(std::string_view text);
