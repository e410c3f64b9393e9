#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>
#include <utility>

// What a scripted server does with the one connection it takes.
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

// A raw TCP server on 127.0.0.1 (an ephemeral port) that serves one connection on its own
// thread, byte for byte as its script says, and keeps what the client sent. Every wait is
// bounded, so a client that misbehaves fails its test instead of hanging it.
class ScriptedServer {
  public:
    explicit ScriptedServer(ServerScript script);
    ~ScriptedServer();
    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;

    uint16_t port() const { return port_; }

    // Waits for the server to finish its connection.
    void join();
    // What the client sent (call after join).
    const std::string& request() const { return request_; }
    // The client closed its end (seen by a server that holds the connection open or
    // streams endlessly; call after join).
    bool saw_client_close() const { return saw_client_close_; }

  private:
    void serve();

    ServerScript script_;
    int listener_ = -1;
    uint16_t port_ = 0;
    std::string request_;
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
