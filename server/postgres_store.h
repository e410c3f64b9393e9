#pragma once

#include "score_store.h"

// The shared store: a table on a PostgreSQL server, through a pool of at most
// `connections` connections opened as they are needed.
std::unique_ptr<ScoreStore> open_postgres_store(const std::string& url, int connections);

// The URL with any password replaced by "***", for messages.
std::string url_without_password(const std::string& url);
