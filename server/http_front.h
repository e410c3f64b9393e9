#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

// What the front lets a client do before a request is handed on.
struct FrontLimits {
    // From the connection (or the first byte of a later request on it) to the whole
    // request, headers and body, being in: past it the client gets 408.
    std::chrono::milliseconds request_time{10000};
    // How long a kept-alive connection may stay silent between requests.
    std::chrono::milliseconds keep_alive{2000};
    // How long a reply may take to go out.
    std::chrono::milliseconds reply_time{10000};
    size_t max_header_bytes = 16384; // request line and headers, else 431
    size_t max_header_lines = 100;   // request line and headers, else 431
    // A body announced longer than this is not read: the request is handed on without it,
    // and the connection is closed after the answer.
    size_t max_body = size_t(2) << 20;
    int max_connections = 1024;       // open at once, else 503
    int connections_per_address = 16; // open at once from one address, else 429
    bool loopback_unlimited = false;  // behind a proxy on this machine: no cap for loopback
    size_t buffered_budget = size_t(256) << 20; // bytes of requests held at once, else 503
    int workers = 8;                            // requests answered at once
    // How long a stop waits for replies still going out.
    std::chrono::milliseconds stop_grace{2000};
};

// A whole request as it came in, and where from.
struct FrontRequest {
    std::string bytes; // request line, headers and body (none when it was too large)
    std::string peer;  // the client's address
    int peer_port = 0;
    std::string local;
    int local_port = 0;
    // When the request began: its connection was accepted, or its first byte came.
    std::chrono::steady_clock::time_point started;
    bool close = false; // the connection closes after this request whatever it asks
};

// Answers a request: the whole reply as bytes, and whether the connection is to close.
using FrontAnswer = std::function<std::string(const FrontRequest& request, bool& close)>;

// A refusal the front gave itself (status, client address, when the request began).
using FrontRefusalLog =
    std::function<void(int status, const std::string& peer, std::chrono::steady_clock::duration)>;

// The server's front: one thread waits on every connection at once (epoll) and reads each
// request whole, within a deadline and caps on header bytes, header lines, connections per
// address and memory, before handing it to a small pool of workers that answer it from
// memory. A client that sends slowly, or never stops sending headers, holds one socket
// and a bounded buffer, never a worker.
class HttpFront {
  public:
    // Serves connections accepted on `listener` (a listening socket; the front owns it).
    HttpFront(int listener, FrontLimits limits, FrontAnswer answer, FrontRefusalLog log);
    ~HttpFront();
    HttpFront(const HttpFront&) = delete;
    HttpFront& operator=(const HttpFront&) = delete;

    // Serves until stop(): then stops accepting, drops requests still coming in, lets the
    // requests being answered finish and their replies go out within stop_grace.
    void run();
    // From any thread (not a signal handler).
    void stop();

  private:
    struct State;
    std::unique_ptr<State> state_;
};

// A listening TCP socket on `address` (a name or a numeric address) and `port` (0: any
// free one), with SO_REUSEADDR only. Throws std::runtime_error naming the cause.
int listen_on(const std::string& address, int port, int& bound_port);
