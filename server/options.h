#pragma once

#include "online/highscore_protocol.h"

#include <cstddef>
#include <string>
#include <vector>

// How the high-score server runs, from its command line and environment.
struct ServerOptions {
    std::string address = "127.0.0.1";
    int port = highscore_default_port; // 0: any free port, printed at start-up
    // A SQLite file, or a "postgresql://" (or "postgres://") connection URL.
    std::string database;
    bool create_database_folder = false; // true for the default database only
    std::string key_file;                // empty: the key comes from KARVELON_SUBMIT_KEY
    int rate_limit = 10;                 // submissions one address may make per minute; 0: no limit
    size_t max_body = 4096;              // bytes of a submission's body
    int threads = 8;                     // requests answered at once
    double request_timeout = 10;         // seconds for a whole request, headers and body
    int max_connections = 1024;          // connections open at once
    int connections_per_address = 16;    // connections open at once from one address
    double list_max_age = -1;   // seconds a cached list may be served; < 0: the store's default
    bool forwarded_for = false; // take the client's address from X-Forwarded-For
    // Replays: a score is stored only with a replay that proves it.
    bool require_replay = false;
    bool accept_paced_replays = false;         // for tests: games paced by KARVELON_FIXED_DT
    size_t max_replay_body = size_t(2) << 20;  // bytes of a submission carrying a replay
    size_t max_replay_size = size_t(64) << 20; // bytes a replay may unpack to
    double replay_cpu = 5;                     // CPU seconds of one replay's check
    int verifications = 0;                     // replays checked at once; 0: one per core
    bool help = false;
};

// Where the SQLite database lives unless told otherwise: highscores.sqlite in the user's
// data folder ($XDG_DATA_HOME/karvelon, else $HOME/.local/share/karvelon).
std::string default_database_path();

// True for a database that names a PostgreSQL server rather than a SQLite file.
bool is_postgres_url(const std::string& database);

// Reads the arguments (without the program name). The database defaults to
// KARVELON_DATABASE, then to default_database_path(). Throws std::invalid_argument with a
// message naming the option that is wrong.
ServerOptions parse_options(const std::vector<std::string>& args);

// The --help text.
std::string usage_text();
