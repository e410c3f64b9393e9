#include "postgres_store.h"

#include <condition_variable>
#include <ctime>
#include <libpq-fe.h>
#include <mutex>
#include <vector>

namespace {
struct FinishConnection {
    void operator()(PGconn* connection) const { PQfinish(connection); }
};
struct ClearResult {
    void operator()(PGresult* result) const { PQclear(result); }
};
using Connection = std::unique_ptr<PGconn, FinishConnection>;
using Result = std::unique_ptr<PGresult, ClearResult>;

// Creating the table and index takes an advisory lock, so that servers starting together
// on an empty database do not trip over each other's CREATE.
constexpr const char* schema =
    "BEGIN;"
    "SELECT pg_advisory_xact_lock(7261001);"
    "CREATE TABLE IF NOT EXISTS scores ("
    " id BIGSERIAL PRIMARY KEY,"
    " score INTEGER NOT NULL CHECK (score >= 0),"
    " name BYTEA NOT NULL,"
    " submitted_at BIGINT NOT NULL);"
    "CREATE INDEX IF NOT EXISTS scores_by_rank ON scores (score DESC, id);"
    "COMMIT;";

std::string message_of(PGconn* connection) {
    std::string message = PQerrorMessage(connection);
    while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
        message.pop_back();
    return message;
}

int32_t big_endian_int32(const char* bytes) {
    auto b = reinterpret_cast<const unsigned char*>(bytes);
    return int32_t(uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 |
                   uint32_t(b[3]));
}

class PostgresStore final : public ScoreStore {
  public:
    PostgresStore(const std::string& url, int connections)
        : url_(url), description_("PostgreSQL database " + url_without_password(url)),
          limit_(connections < 1 ? 1 : connections) {
        Connection connection = connect();
        Result result(PQexec(connection.get(), schema));
        if (PQresultStatus(result.get()) != PGRES_COMMAND_OK)
            throw StoreError("cannot set up the " + description_ + ": " +
                             message_of(connection.get()));
        idle_.push_back(std::move(connection));
        open_ = 1;
    }

    void add_score(int32_t score, const std::string& name) override {
        Lease lease(*this);
        std::string score_text = std::to_string(score);
        std::string time_text = std::to_string(std::time(nullptr));
        const char* values[] = {score_text.c_str(), name.data(), time_text.c_str()};
        const int lengths[] = {0, int(name.size()), 0};
        const int formats[] = {0, 1, 0}; // the name goes as raw bytes
        // Outside a transaction the insert commits by itself: a command-OK reply comes
        // after the commit.
        Result result(PQexecParams(lease.connection(),
                                   "INSERT INTO scores (score, name, submitted_at)"
                                   " VALUES ($1::integer, $2::bytea, $3::bigint)",
                                   3, nullptr, values, lengths, formats, 0));
        if (PQresultStatus(result.get()) != PGRES_COMMAND_OK)
            throw StoreError("cannot store a score in the " + description_ + ": " +
                             message_of(lease.connection()));
    }

    std::vector<HighscoreEntry> best_scores(int count) override {
        // A read can be tried again safely: once more on a fresh connection when a pooled
        // one turns out to have died (the server restarted, say).
        for (int attempt = 0;; ++attempt) {
            Lease lease(*this);
            std::string count_text = std::to_string(count);
            const char* values[] = {count_text.c_str()};
            Result result(PQexecParams(lease.connection(),
                                       "SELECT score, name FROM scores"
                                       " ORDER BY score DESC, id LIMIT $1::integer",
                                       1, nullptr, values, nullptr, nullptr, 1));
            if (PQresultStatus(result.get()) == PGRES_TUPLES_OK)
                return entries_of(result.get());
            if (attempt == 0 && PQstatus(lease.connection()) != CONNECTION_OK)
                continue;
            throw StoreError("cannot read the scores from the " + description_ + ": " +
                             message_of(lease.connection()));
        }
    }

    bool shared() const override { return true; }
    std::string description() const override { return description_; }

  private:
    // One connection of the pool for the length of one call; a connection that broke
    // goes back closed.
    class Lease {
      public:
        explicit Lease(PostgresStore& store) : store_(store), connection_(store.acquire()) {}
        ~Lease() { store_.release(std::move(connection_)); }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        PGconn* connection() const { return connection_.get(); }

      private:
        PostgresStore& store_;
        Connection connection_;
    };

    Connection connect() const {
        // Defaults first: whatever the URL says overrides them.
        const char* keys[] = {"connect_timeout", "application_name", "dbname", nullptr};
        const char* values[] = {"5", "karvelon-scores", url_.c_str(), nullptr};
        Connection connection(PQconnectdbParams(keys, values, 1));
        if (!connection)
            throw StoreError("cannot connect to the " + description_ + ": out of memory");
        if (PQstatus(connection.get()) != CONNECTION_OK)
            throw StoreError("cannot connect to the " + description_ + ": " +
                             message_of(connection.get()));
        return connection;
    }

    Connection acquire() {
        std::unique_lock lock(mutex_);
        available_.wait(lock, [&] { return !idle_.empty() || open_ < limit_; });
        if (!idle_.empty()) {
            Connection connection = std::move(idle_.back());
            idle_.pop_back();
            return connection;
        }
        ++open_;
        lock.unlock();
        try {
            return connect();
        } catch (...) {
            lock.lock();
            --open_;
            available_.notify_one();
            throw;
        }
    }

    void release(Connection connection) {
        std::lock_guard lock(mutex_);
        if (PQstatus(connection.get()) == CONNECTION_OK &&
            PQtransactionStatus(connection.get()) == PQTRANS_IDLE)
            idle_.push_back(std::move(connection));
        else
            --open_;
        available_.notify_one();
    }

    static std::vector<HighscoreEntry> entries_of(PGresult* result) {
        std::vector<HighscoreEntry> entries;
        for (int row = 0; row < PQntuples(result); ++row) {
            if (PQgetlength(result, row, 0) != 4)
                throw StoreError("a score in the database is not a 32-bit integer");
            entries.push_back(
                {big_endian_int32(PQgetvalue(result, row, 0)),
                 std::string(PQgetvalue(result, row, 1), size_t(PQgetlength(result, row, 1)))});
        }
        return entries;
    }

    std::string url_, description_;
    int limit_;
    std::mutex mutex_;
    std::condition_variable available_;
    std::vector<Connection> idle_;
    int open_ = 0; // connections handed out or idle
};
} // namespace

std::string url_without_password(const std::string& url) {
    std::string out = url;
    // postgresql://user:password@host/...
    size_t start = out.find("://");
    if (start != std::string::npos) {
        start += 3;
        size_t end = out.find_first_of("/?", start);
        size_t at = out.rfind('@', end == std::string::npos ? out.size() : end);
        if (at != std::string::npos && at >= start) {
            size_t colon = out.find(':', start);
            if (colon != std::string::npos && colon < at)
                out.replace(colon + 1, at - colon - 1, "***");
        }
    }
    // ...?password=secret&...
    for (size_t at = out.find("password="); at != std::string::npos;
         at = out.find("password=", at + 1)) {
        size_t value = at + 9;
        size_t end = out.find('&', value);
        out.replace(value, (end == std::string::npos ? out.size() : end) - value, "***");
    }
    return out;
}

std::unique_ptr<ScoreStore> open_postgres_store(const std::string& url, int connections) {
    return std::make_unique<PostgresStore>(url, connections);
}
