#include "postgres_store.h"

#include "score_schema.h"

#include <condition_variable>
#include <cstdlib>
#include <ctime>
#include <libpq-fe.h>
#include <map>
#include <mutex>
#include <optional>
#include <type_traits>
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

const ScoreQueries& queries() {
    return score_queries(SqlDialect::postgres);
}

// An array literal of numbers: {1,2,3}.
template <class Numbers> std::string number_array(const Numbers& numbers) {
    std::string text = "{";
    for (const auto& n : numbers) {
        if (text.size() > 1)
            text += ',';
        text += std::to_string(n);
    }
    return text + "}";
}

// Text results of a query (format 0): the value of a row's column.
std::string text_value(PGresult* result, int row, int column) {
    return std::string(PQgetvalue(result, row, column), size_t(PQgetlength(result, row, column)));
}

int64_t number_value(PGresult* result, int row, int column) {
    return std::strtoll(PQgetvalue(result, row, column), nullptr, 10);
}

// A bytea column read as text ("\x0a1b..."), as bytes.
std::string bytea_value(PGresult* result, int row, int column) {
    size_t size = 0;
    unsigned char* bytes = PQunescapeBytea(
        reinterpret_cast<const unsigned char*>(PQgetvalue(result, row, column)), &size);
    if (!bytes)
        throw StoreError("out of memory reading a replay");
    std::string out(reinterpret_cast<const char*>(bytes), size);
    PQfreemem(bytes);
    return out;
}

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
        Migration session(*this, connection.get());
        migrate_score_schema(SqlDialect::postgres, session);
        idle_.push_back(std::move(connection));
        open_ = 1;
    }

    bool add_record(const ScoreRecord& record) override {
        if (!record.verified)
            return add_plain(record.score, record.name, record.game_key);
        Lease lease(*this);
        std::string score_text = std::to_string(record.score);
        std::string time_text = std::to_string(std::time(nullptr));
        std::vector<int32_t> levels, money;
        std::vector<int64_t> earned;
        std::string pieces = "{";
        for (const LevelRecord& line : record.levels) {
            levels.push_back(line.level);
            money.push_back(line.money_after);
            earned.push_back(level_earnings(line));
            pieces +=
                (pieces.size() > 1 ? ",\"" : "\"") + piece_scores_text(line.piece_scores) + "\"";
        }
        pieces += "}";
        std::string levels_text = number_array(levels), money_text = number_array(money),
                    earned_text = number_array(earned);
        const char* values[] = {score_text.c_str(),   record.name.data(),  time_text.c_str(),
                                record.replay.data(), levels_text.c_str(), money_text.c_str(),
                                earned_text.c_str(),  pieces.c_str(),      record.game_key.c_str()};
        const int lengths[] = {0, int(record.name.size()), 0, int(record.replay.size()), 0, 0, 0, 0,
                               0};
        const int formats[] = {0, 1, 0, 1, 0, 0, 0, 0, 0}; // the name and replay as raw bytes
        return inserted(lease.connection(),
                        PQexecParams(lease.connection(), postgres_insert_verified, 9, nullptr,
                                     values, lengths, formats, 0));
    }

    bool holds_submission(const std::string& game_key, int32_t score,
                          const std::string& name) override {
        return with_retry("the scores", [&](PGconn* connection) -> std::optional<bool> {
            std::string score_text = std::to_string(score);
            const char* values[] = {game_key.c_str(), score_text.c_str(), name.data()};
            const int lengths[] = {0, 0, int(name.size())};
            const int formats[] = {0, 0, 1};
            Result result(PQexecParams(connection, queries().find_submission.c_str(), 3, nullptr,
                                       values, lengths, formats, 0));
            if (PQresultStatus(result.get()) != PGRES_TUPLES_OK)
                return std::nullopt;
            return PQntuples(result.get()) > 0;
        });
    }

    std::vector<HighscoreEntry> best_scores(int count) override {
        return read_best(queries().best_scores, count);
    }

    std::vector<HighscoreEntry> best_verified_scores(int count) override {
        return read_best(queries().best_verified_scores, count);
    }

    // One read-only transaction for the three queries, so that they see one snapshot.
    PageData page_data(int count) override {
        return with_retry("the page", [&](PGconn* connection) -> std::optional<PageData> {
            std::string count_text = std::to_string(count);
            const char* values[] = {count_text.c_str()};
            Result begin(PQexec(connection, "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"));
            if (PQresultStatus(begin.get()) != PGRES_COMMAND_OK)
                return std::nullopt;
            Result scores(PQexecParams(connection, queries().page_scores.c_str(), 1, nullptr,
                                       values, nullptr, nullptr, 0));
            Result levels(PQexecParams(connection, queries().page_levels.c_str(), 1, nullptr,
                                       values, nullptr, nullptr, 0));
            Result bests(PQexec(connection, queries().level_bests.c_str()));
            Result end(PQexec(connection, "COMMIT"));
            if (PQresultStatus(scores.get()) != PGRES_TUPLES_OK ||
                PQresultStatus(levels.get()) != PGRES_TUPLES_OK ||
                PQresultStatus(bests.get()) != PGRES_TUPLES_OK ||
                PQresultStatus(end.get()) != PGRES_COMMAND_OK)
                return std::nullopt;
            PageData page;
            std::map<int64_t, size_t> index;
            for (int row = 0; row < PQntuples(scores.get()); ++row) {
                int64_t id = number_value(scores.get(), row, 0);
                index[id] = page.scores.size();
                page.scores.push_back({id,
                                       int32_t(number_value(scores.get(), row, 1)),
                                       bytea_value(scores.get(), row, 2),
                                       number_value(scores.get(), row, 3),
                                       {}});
            }
            for (int row = 0; row < PQntuples(levels.get()); ++row) {
                auto found = index.find(number_value(levels.get(), row, 0));
                if (found != index.end())
                    page.scores[found->second].levels.push_back(
                        {int32_t(number_value(levels.get(), row, 1)),
                         int32_t(number_value(levels.get(), row, 2)),
                         piece_scores_from_text(text_value(levels.get(), row, 3))});
            }
            for (int row = 0; row < PQntuples(bests.get()); ++row)
                page.level_bests.push_back(
                    {int32_t(number_value(bests.get(), row, 0)), number_value(bests.get(), row, 1),
                     bytea_value(bests.get(), row, 2), number_value(bests.get(), row, 3)});
            return page;
        });
    }

    std::optional<std::string> replay(int64_t id) override {
        return with_retry("a replay",
                          [&](PGconn* connection) -> std::optional<std::optional<std::string>> {
                              std::string id_text = std::to_string(id);
                              const char* values[] = {id_text.c_str()};
                              Result result(PQexecParams(connection, queries().replay.c_str(), 1,
                                                         nullptr, values, nullptr, nullptr, 1));
                              if (PQresultStatus(result.get()) != PGRES_TUPLES_OK)
                                  return std::nullopt;
                              if (PQntuples(result.get()) == 0)
                                  return std::optional<std::string>();
                              return std::optional<std::string>(text_value(result.get(), 0, 0));
                          });
    }

    bool shared() const override { return true; }
    std::string description() const override { return description_; }

  private:
    // A score without a proof. Outside a transaction the insert commits by itself: its
    // reply comes after the commit. False when the same submission was stored before.
    bool add_plain(int32_t score, const std::string& name, const std::string& game_key) {
        Lease lease(*this);
        std::string score_text = std::to_string(score);
        std::string time_text = std::to_string(std::time(nullptr));
        const char* values[] = {score_text.c_str(), name.data(), time_text.c_str(), "false",
                                game_key.c_str()};
        const int lengths[] = {0, int(name.size()), 0, 0, 0};
        const int formats[] = {0, 1, 0, 0, 0}; // the name goes as raw bytes
        return inserted(lease.connection(),
                        PQexecParams(lease.connection(), queries().insert_score.c_str(), 5, nullptr,
                                     values, lengths, formats, 0));
    }

    // Whether an insert that returns the new id stored its score (no row: the same
    // submission was stored before). Throws StoreError when it failed.
    bool inserted(PGconn* connection, PGresult* reply) const {
        Result result(reply);
        if (PQresultStatus(result.get()) != PGRES_TUPLES_OK)
            throw StoreError("cannot store a score in the " + description_ + ": " +
                             message_of(connection));
        return PQntuples(result.get()) == 1;
    }

    // A read can be tried again safely: once more on a fresh connection when a pooled
    // one turns out to have died (the server restarted, say). `read` gives nullopt when
    // the database refused; its connection then goes back closed if it is broken.
    template <class Read>
    auto with_retry(const char* what, Read&& read) ->
        typename std::invoke_result_t<Read&, PGconn*>::value_type {
        for (int attempt = 0;; ++attempt) {
            Lease lease(*this);
            auto value = read(lease.connection());
            if (value)
                return *std::move(value);
            std::string message = message_of(lease.connection());
            if (PQtransactionStatus(lease.connection()) == PQTRANS_INERROR ||
                PQtransactionStatus(lease.connection()) == PQTRANS_INTRANS) {
                Result rollback(PQexec(lease.connection(), "ROLLBACK"));
            }
            if (attempt == 0 && PQstatus(lease.connection()) != CONNECTION_OK)
                continue;
            throw StoreError(std::string("cannot read ") + what + " from the " + description_ +
                             ": " + message);
        }
    }

    std::vector<HighscoreEntry> read_best(const std::string& query, int count) {
        return with_retry("the scores",
                          [&](PGconn* connection) -> std::optional<std::vector<HighscoreEntry>> {
                              std::string count_text = std::to_string(count);
                              const char* values[] = {count_text.c_str()};
                              Result result(PQexecParams(connection, query.c_str(), 1, nullptr,
                                                         values, nullptr, nullptr, 1));
                              if (PQresultStatus(result.get()) != PGRES_TUPLES_OK)
                                  return std::nullopt;
                              return entries_of(result.get());
                          });
    }

    // The schema's migrations run on the first connection.
    class Migration final : public SchemaSession {
      public:
        Migration(const PostgresStore& store, PGconn* connection)
            : store_(store), connection_(connection) {}
        void execute(const std::string& sql) override {
            Result result(PQexec(connection_, sql.c_str()));
            if (PQresultStatus(result.get()) != PGRES_COMMAND_OK &&
                PQresultStatus(result.get()) != PGRES_TUPLES_OK)
                fail();
        }
        std::optional<int64_t> number(const std::string& sql) override {
            Result result(PQexec(connection_, sql.c_str()));
            if (PQresultStatus(result.get()) != PGRES_TUPLES_OK)
                fail();
            if (PQntuples(result.get()) == 0 || PQgetisnull(result.get(), 0, 0))
                return std::nullopt;
            return number_value(result.get(), 0, 0);
        }

      private:
        [[noreturn]] void fail() const {
            throw StoreError("cannot set up the " + store_.description_ + ": " +
                             message_of(connection_));
        }
        const PostgresStore& store_;
        PGconn* connection_;
    };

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
