/*
 * Chooses the store from the database string: a string that is_postgres_url accepts opens a
 * PostgreSQL store, and any other string opens a SQLite file.
 */
#include "score_store.h"

#include "options.h"
#include "postgres_store.h"
#include "sqlite_store.h"

std::unique_ptr<ScoreStore> open_score_store(const std::string& database, int connections,
                                             bool create_folder) {
    if (is_postgres_url(database))
        return open_postgres_store(database, connections);
    // Only SQLite gets create_folder, and `connections` is not passed to it.
    return open_sqlite_store(database, create_folder);
}
