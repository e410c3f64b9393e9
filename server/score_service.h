#pragma once

#include "highscore_cache.h"
#include "rate_limiter.h"
#include "replay_worker.h"
#include "score_store.h"
#include "verification_slots.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>

namespace httplib {
class Server;
struct Response;
} // namespace httplib

// The public page, and the replays it links to (replay_path_prefix followed by the id).
constexpr const char* page_path = "/Karvelon/";
constexpr const char* replay_path_prefix = "/Karvelon/replays/";

struct ServiceSettings {
    std::string key;                          // the signing key
    int rate_limit = 10;                      // submissions per address and minute; 0: no limit
    size_t max_body = 4096;                   // bytes
    int threads = 8;                          // requests served at once
    bool forwarded_for = false;               // trust X-Forwarded-For from a proxy on this machine
    bool require_replay = false;              // store only scores that a replay proves
    size_t max_replay_body = size_t(2) << 20; // bytes of a submission with a replay
    ReplayLimits replay_limits;
    int verifications = 1; // replays checked at once
    // How long the public page may be served before it is made again; nullopt: until a
    // score is stored.
    std::optional<HighscoreCache::Clock::duration> page_max_age;
};

// The high-score service on an HTTP server: the list, the submission with its checks,
// a plain-text reason with every refusal and one log line per request.
class ScoreService {
  public:
    ScoreService(ScoreStore& store, HighscoreCache& cache, ServiceSettings settings);

    // Routes, limits and the request log of `server`.
    void install(httplib::Server& server);

    // The server is stopping: replays waiting for a check are sent away (503, sent again
    // later) and those being checked are given up.
    void stop();

  private:
    // What a submission with a replay comes to: the record to store, or a refusal.
    struct Proof {
        int status = 0; // 0 when proven
        std::string reason;
        ScoreRecord record;
    };
    // `file` is the replay file as sent, from the client at `address`.
    Proof prove(int32_t score, const std::string& name, std::string file,
                const std::string& address);
    // A submission's body, from `address`; `too_large` when it was cut off at the limit.
    void submit(const std::string& body, bool too_large, const std::string& address,
                httplib::Response& res);

    // The entity tag of a cached reply (the list, the page), made once per reply.
    struct TagMemo {
        std::mutex mutex;
        std::shared_ptr<const std::string> body;
        std::string tag;
        std::string of(const std::shared_ptr<const std::string>& reply);
    };

    ScoreStore& store_;
    HighscoreCache& cache_;
    ServiceSettings settings_;
    RateLimiter limiter_;
    VerificationSlots slots_;
    HighscoreCache page_;
    TagMemo list_tag_, page_tag_;
};
