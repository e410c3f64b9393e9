#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// What a fake server does with one connection.
struct ServerScript {
    enum class Then {
        close,   // close the connection after the reply
        hold,    // keep it open until the client closes it
        endless, // send `endless_piece` again and again until the client closes it
        reset,   // close at once, without reading the request, as a crashed server would
    };
    ServerScript(std::string reply, Then then = Then::close, std::string endless_piece = "",
                 size_t piece_size = 0, std::chrono::milliseconds piece_gap = {})
        : reply(std::move(reply)), then(then), endless_piece(std::move(endless_piece)),
          piece_size(piece_size), piece_gap(piece_gap) {}

    std::string reply; // sent once the whole request has arrived
    Then then;
    std::string endless_piece;
    size_t piece_size;                   // when > 0, the reply goes in pieces this large
    std::chrono::milliseconds piece_gap; // pause between the pieces
};

// A whole reply with status 200 and this body.
std::string ok_reply(const std::string& body);

// An HTTP server on 127.0.0.1 (a port the system picks) for the tests of the game's client
// and of whole games. It serves its connections one after another, each byte for byte as
// the next script says, and keeps every request it read; once the scripts run out it closes
// further connections at once. Every wait is bounded (and scaled by the tests' time
// factor), so a client that misbehaves fails its test instead of hanging it.
class FakeHttpServer {
  public:
    explicit FakeHttpServer(std::vector<ServerScript> scripts);
    // One connection.
    explicit FakeHttpServer(ServerScript script)
        : FakeHttpServer(std::vector<ServerScript>{std::move(script)}) {}
    // Replies sent whole, one a connection.
    explicit FakeHttpServer(const std::vector<std::string>& replies);
    ~FakeHttpServer();
    FakeHttpServer(const FakeHttpServer&) = delete;
    FakeHttpServer& operator=(const FakeHttpServer&) = delete;

    uint16_t port() const { return port_; }
    // "127.0.0.1:PORT", as KARVELON_HIGHSCORE_SERVER takes it.
    std::string address() const { return "127.0.0.1:" + std::to_string(port_); }

    // Waits until every script has had its connection (at most 10 s for one that never
    // comes), then stops serving.
    void join();
    // The requests read so far, whole (header block and body), in order.
    std::vector<std::string> requests() const;
    // The first request (empty when none came).
    std::string request() const;
    // The client closed its end of the last connection served (seen by a script that holds
    // the connection open or streams endlessly).
    bool saw_client_close() const;

  private:
    void serve();
    void serve_one(int fd, const ServerScript& script);

    std::vector<ServerScript> scripts_;
    int listener_ = -1;
    uint16_t port_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable served_changed_;
    size_t served_ = 0;
    std::vector<std::string> requests_;
    bool saw_client_close_ = false;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

// A port on 127.0.0.1 where nothing listens: it stays bound (so no other program takes it)
// and refuses every connection.
class RefusingPort {
  public:
    RefusingPort();
    ~RefusingPort();
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;
    uint16_t port() const { return port_; }

  private:
    int fd_ = -1;
    uint16_t port_ = 0;
};

// A listener on 127.0.0.1 whose queue of waiting connections is full, so that the next
// connection attempt is never answered.
class FullListener {
  public:
    FullListener();
    ~FullListener();
    FullListener(const FullListener&) = delete;
    FullListener& operator=(const FullListener&) = delete;
    uint16_t port() const { return port_; }

  private:
    int listener_ = -1;
    int fillers_[2] = {-1, -1};
    uint16_t port_ = 0;
};

// The number of descriptors this process has open.
int open_descriptor_count();
