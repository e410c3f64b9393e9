#pragma once

#include "records/local_database.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Scores waiting for the network, kept in the player's local database (table
// pending_scores) until the high-score server takes or refuses them: everything needed to
// send each again exactly as it was first sent. A database that cannot be opened, read or
// written is a warning on stderr; the functions say why, so that the screen can say so too.

struct WaitingScoreRow {
    int64_t id = 0;   // 0 until it is kept
    std::string name; // as typed (Latin-1 bytes)
    int32_t score = 0;
    std::string replay;      // the game's replay file, byte for byte
    int64_t kept_at = 0;     // seconds since 1970
    int32_t tries = 0;       // sends that found no server, its first one included
    std::string last_reason; // why the last of them failed
};

// Keeps a score that could not be sent. "" once it is stored, else why not (warned).
std::string keep_waiting_score(const WaitingScoreRow& row,
                               const std::string& path = records_database_path());

// The waiting scores, oldest first; nullopt with the reason in `error` (warned) when the
// database cannot be read.
std::optional<std::vector<WaitingScoreRow>>
waiting_score_rows(std::string& error, const std::string& path = records_database_path());

// A waiting score that the server took or refused is no longer kept. "" or why not (warned).
std::string forget_waiting_score(int64_t id, const std::string& path = records_database_path());

// A try that found no server again: counted, with its reason. "" or why not (warned).
std::string note_waiting_score_try(int64_t id, const std::string& reason,
                                   const std::string& path = records_database_path());
