#pragma once

#include "http_front.h"

#include <chrono>
#include <httplib.h>
#include <string>

// httplib's routes, error handlers and logger, answering requests that the front has read
// whole: each is parsed and answered from memory, so no client can hold a worker.
class RoutedServer final : public httplib::Server {
  public:
    // The whole reply to `request`; `close` is set when the connection is to close after it.
    std::string answer(const FrontRequest& request, bool& close);
};

// When the request that the calling thread answers began (for the log).
std::chrono::steady_clock::time_point current_request_started();
