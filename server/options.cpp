/*
 * Turns the server's command line and environment into a ServerOptions. parse_options walks the
 * arguments once: it sets flags directly and reads one value for each valued option through
 * number_argument or seconds_argument, which throw std::invalid_argument naming the option. After
 * the loop it takes the database from KARVELON_DATABASE, else from default_database_path, and only
 * that last case marks the folder as one to create. is_postgres_url tells a server URL from a file
 * by its prefix alone, and usage_text builds the --help text around the protocol's path and port
 * constants.
 */
#include "options.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <iterator>
#include <stdexcept>
#include <string_view>

namespace {
// A whole decimal number within [lo, hi], or an error naming the option.
long long number_argument(const std::string& option, const std::string& text, long long lo,
                          long long hi) {
    long long value = 0;
    // from_chars takes no sign but '-', no leading spaces and no '+'; on failure it leaves value
    // untouched and sets error, including when the digits overflow long long.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end test rejects trailing characters: "12x" parses 12 but stops at 'x', so it is
    // refused. The range test comes last, so "--port 70000" parses 70000 and fails against hi
    // 65535.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < lo ||
        value > hi)
        throw std::invalid_argument(option + " takes a whole number from " + std::to_string(lo) +
                                    " to " + std::to_string(hi) + ", not \"" + text + "\"");
    return value;
}

// Fractional seconds: std::stod also takes exponents, so "1e2" reads as 100.
double seconds_argument(const std::string& option, const std::string& text) {
    size_t used = 0;
    double value = -1;
    try {
        value = std::stod(text, &used);
    } catch (const std::exception&) {
        // std::stod throws both on text with no number and on a value out of double's range;
        // clearing used sends both cases to the rejection below.
        used = 0;
    }
    // Written as !(in range) so that a parsed "nan" fails too, since every comparison with NaN is
    // false. A partial parse is refused: "1.5s" uses 3 of 4 characters.
    if (used == 0 || used != text.size() || !(value >= 0 && value <= 86400))
        throw std::invalid_argument(option + " takes seconds from 0 to 86400, not \"" + text +
                                    "\"");
    return value;
}

std::string environment(const char* name) {
    // An unset variable and one set to the empty string both come back empty, so callers treat
    // them alike.
    const char* value = std::getenv(name);
    return value ? value : "";
}
} // namespace

std::string default_database_path() {
    std::string data = environment("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored as if unset. With it unset and HOME=/home/u the result
    // is /home/u/.local/share/karvelon/highscores.sqlite.
    if (data.empty() || data[0] != '/') {
        std::string home = environment("HOME");
        if (home.empty())
            throw std::invalid_argument(
                "no database given and neither XDG_DATA_HOME nor HOME is set: use --database");
        data = home + "/.local/share";
    }
    return data + "/karvelon/highscores.sqlite";
}

bool is_postgres_url(const std::string& database) {
    return database.rfind("postgresql://", 0) == 0 || database.rfind("postgres://", 0) == 0;
}

ServerOptions parse_options(const std::vector<std::string>& args) {
    ServerOptions options;
    // Each option may appear again and the later value wins; --help does not end the loop, so a
    // bad option after it still throws.
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& option = args[i];
        if (option == "--help" || option == "-h") {
            options.help = true;
            continue;
        }
        if (option == "--forwarded-for") {
            options.forwarded_for = true;
            continue;
        }
        if (option == "--require-replay") {
            options.require_replay = true;
            continue;
        }
        if (option == "--accept-paced-replays") {
            options.accept_paced_replays = true;
            continue;
        }
        // Checked before the lookup below so that --key gets its own message rather than "unknown
        // option"; "--key=X" is not matched here and is reported as unknown.
        if (option == "--key") // a key on the command line shows in every process list
            throw std::invalid_argument(
                "the key is never given on the command line: use --key-file FILE or "
                "KARVELON_SUBMIT_KEY");
        // Every other option takes a value: an unknown one is named as unknown, with or
        // without a word after it.
        static constexpr std::string_view valued[] = {"--address",
                                                      "--port",
                                                      "--database",
                                                      "--key-file",
                                                      "--rate-limit",
                                                      "--max-body",
                                                      "--threads",
                                                      "--list-max-age",
                                                      "--max-replay-body",
                                                      "--max-replay-size",
                                                      "--replay-cpu",
                                                      "--verifications",
                                                      "--request-timeout",
                                                      "--max-connections",
                                                      "--connections-per-address"};
        // The name is checked before a value is consumed, so "--prot 80" names --prot as unknown
        // instead of swallowing 80. A word without "--" is called an argument.
        if (std::find(std::begin(valued), std::end(valued), option) == std::end(valued))
            throw std::invalid_argument(option.rfind("--", 0) == 0
                                            ? "unknown option \"" + option + "\" (see --help)"
                                            : "unknown argument \"" + option + "\" (see --help)");
        // The value is taken as it stands, even one that looks like an option: "--address --port"
        // sets the address to "--port".
        if (i + 1 >= args.size())
            throw std::invalid_argument(option + " needs a value");
        // The pre-increment consumes the value, so the loop's own ++i moves past it.
        const std::string& value = args[++i];
        if (option == "--address")
            options.address = value;
        else if (option == "--port")
            options.port = int(number_argument(option, value, 0, 65535));
        else if (option == "--database")
            options.database = value;
        else if (option == "--key-file")
            options.key_file = value;
        else if (option == "--rate-limit")
            options.rate_limit = int(number_argument(option, value, 0, 1000000));
        else if (option == "--max-body")
            options.max_body = size_t(number_argument(option, value, 64, 1 << 20));
        else if (option == "--threads")
            options.threads = int(number_argument(option, value, 1, 1024));
        else if (option == "--request-timeout") {
            // seconds_argument accepts 0 to 86400; this option narrows that to 0.1 to 3600, so
            // 0.05 passes the first check and is refused here with the narrower range in the
            // message.
            options.request_timeout = seconds_argument(option, value);
            if (options.request_timeout < 0.1 || options.request_timeout > 3600)
                throw std::invalid_argument(
                    "--request-timeout takes seconds from 0.1 to 3600, not \"" + value + "\"");
        } else if (option == "--max-connections")
            options.max_connections = int(number_argument(option, value, 1, 1000000));
        else if (option == "--connections-per-address")
            options.connections_per_address = int(number_argument(option, value, 1, 1000000));
        else if (option == "--list-max-age")
            options.list_max_age = seconds_argument(option, value);
        else if (option == "--max-replay-body")
            options.max_replay_body = size_t(number_argument(option, value, 4096, 256 << 20));
        else if (option == "--max-replay-size")
            options.max_replay_size = size_t(number_argument(option, value, 1024, 1 << 30));
        else if (option == "--replay-cpu") {
            // Same narrowing as --request-timeout, to 0.01 to 3600 CPU seconds.
            options.replay_cpu = seconds_argument(option, value);
            if (options.replay_cpu < 0.01 || options.replay_cpu > 3600)
                throw std::invalid_argument("--replay-cpu takes seconds from 0.01 to 3600, not \"" +
                                            value + "\"");
        } else if (option == "--verifications")
            options.verifications = int(number_argument(option, value, 1, 1024));
        else
            throw std::invalid_argument("unknown option \"" + option + "\" (see --help)");
    }
    // The default address is not empty, so this only catches an explicit --address "".
    if (options.address.empty())
        throw std::invalid_argument("--address needs a value");
    if (options.database.empty())
        options.database = environment("KARVELON_DATABASE");
    // Only the default data folder is made; a path given by hand must lead to a folder
    // that exists, so that a mistyped one does not start an empty list.
    if (options.database.empty() && !options.help) {
        // Reached only with no --database and no KARVELON_DATABASE. It is skipped under --help
        // because default_database_path throws when HOME is unset, and the help text must still
        // print.
        options.database = default_database_path();
        // run reads this to create the data folder; a path given by option or environment never
        // gets one made.
        options.create_database_folder = true;
    }
    return options;
}

// Adjacent literals join at compile time, and the first + with a std::string makes the rest
// std::string concatenation. Only the port default and the two paths come from constants; every
// other default shown is written into the text and must be changed by hand along with
// ServerOptions and the ranges in parse_options.
std::string usage_text() {
    return "Usage: karvelon-scores [options]\n"
           "\n"
           "The Karvelon high-score server. It answers GET /" +
           std::string(highscore_list_path) +
           " with the\n"
           "five best scores and stores signed submissions sent by POST to\n"
           "/" +
           std::string(highscore_submit_path) +
           ". GET /Karvelon/ is the public page of the best proven\n"
           "scores, with their replays under /Karvelon/replays/ID. One line per request\n"
           "goes to standard output.\n"
           "\n"
           "Options:\n"
           "  --address ADDR       address to listen on (default 127.0.0.1)\n"
           "  --port N             port to listen on, 0 for any free one (default " +
           std::to_string(highscore_default_port) +
           ")\n"
           "  --database DB        a SQLite file, or a postgresql:// URL for a database that\n"
           "                       several servers share (default: $KARVELON_DATABASE, else\n"
           "                       $XDG_DATA_HOME/karvelon/highscores.sqlite, with\n"
           "                       XDG_DATA_HOME defaulting to ~/.local/share)\n"
           "  --key-file FILE      the signing key (its first line, at least 10 characters);\n"
           "                       without it the key is read from KARVELON_SUBMIT_KEY\n"
           "  --rate-limit N       submissions one address may make per minute, 0 for no\n"
           "                       limit (default 10)\n"
           "  --max-body BYTES     largest submission body accepted (default 4096)\n"
           "  --threads N          requests answered at once (default 8); each is read whole\n"
           "                       before it takes one\n"
           "  --request-timeout SECS\n"
           "                       time a client has to send a whole request, headers and\n"
           "                       body, else 408 (default 10); headers are capped at 16 KiB\n"
           "                       and 100 lines, else 431\n"
           "  --max-connections N  connections open at once, else 503 (default 1024)\n"
           "  --connections-per-address N\n"
           "                       connections open at once from one address, else 429\n"
           "                       (default 16; with --forwarded-for, none for loopback)\n"
           "  --list-max-age SECS  longest time a cached list is served; the cache is always\n"
           "                       refreshed after this server stores a score (default: for\n"
           "                       ever with SQLite, 1 with PostgreSQL, where other servers\n"
           "                       write too; 0 reads the database for every request)\n"
           "  --forwarded-for      behind a reverse proxy on this machine: take the client's\n"
           "                       address from the last X-Forwarded-For entry\n"
           "\n"
           "Replays (a submission's replay field, the game's replay file in URL-safe base64,\n"
           "is re-run by the server, which stores the money it computed itself):\n"
           "  --require-replay     store a score only when its replay proves it; the list and\n"
           "                       the page show only proven scores (without it, a plain\n"
           "                       submission is stored as unverified)\n"
           "  --max-replay-body BYTES\n"
           "                       largest submission body that carries a replay, else 413\n"
           "                       (default 2097152; a plain one keeps --max-body)\n"
           "  --max-replay-size BYTES\n"
           "                       most a replay may unpack to, else 413 (default 67108864)\n"
           "  --replay-cpu SECS    CPU time one replay's check may take, else 422\n"
           "                       (default 5)\n"
           "  --verifications N    replays checked at once; beyond them, 503 with\n"
           "                       Retry-After (default: one per core)\n"
           "  --accept-paced-replays\n"
           "                       for tests only: accept games whose time the game's\n"
           "                       KARVELON_FIXED_DT paced (slow motion is then one\n"
           "                       environment variable away for a player)\n"
           "  --help               this text\n"
           "\n"
           "A password for PostgreSQL belongs in ~/.pgpass or PGPASSFILE, not in the URL.\n"
           "SIGTERM or SIGINT stops the server within a few seconds: requests still coming\n"
           "in are dropped, replays being checked are answered 503 (the game sends them\n"
           "again later), and the other requests in progress are answered.\n";
}
