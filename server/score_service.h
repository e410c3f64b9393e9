#pragma once

#include "highscore_cache.h"
#include "rate_limiter.h"
#include "score_store.h"

#include <cstddef>
#include <string>

namespace httplib {
class Server;
}

struct ServiceSettings {
    std::string key;            // the signing key
    int rate_limit = 10;        // submissions per address and minute; 0: no limit
    size_t max_body = 4096;     // bytes
    int threads = 8;            // requests served at once
    bool forwarded_for = false; // trust X-Forwarded-For from a proxy on this machine
};

// The high-score service on an HTTP server: the list, the submission with its checks,
// a plain-text reason with every refusal and one log line per request.
class ScoreService {
  public:
    ScoreService(ScoreStore& store, HighscoreCache& cache, ServiceSettings settings);

    // Routes, limits, worker threads and the request log of `server`.
    void install(httplib::Server& server);

  private:
    ScoreStore& store_;
    HighscoreCache& cache_;
    ServiceSettings settings_;
    RateLimiter limiter_;
};
