#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// An HTTP server on 127.0.0.1 (an ephemeral port) that answers its connections one after
// another with canned replies, in order, and keeps every request it read. Once the replies
// run out it closes further connections at once. Every wait is bounded.
class ReplyServer {
  public:
    explicit ReplyServer(std::vector<std::string> replies);
    ~ReplyServer();
    ReplyServer(const ReplyServer&) = delete;
    ReplyServer& operator=(const ReplyServer&) = delete;

    uint16_t port() const { return port_; }
    std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
    // The requests read so far, whole (header block and body).
    std::vector<std::string> requests() const;

  private:
    void serve();

    std::vector<std::string> replies_;
    int listener_ = -1;
    uint16_t port_ = 0;
    mutable std::mutex mutex_;
    std::vector<std::string> requests_;
    bool stopping_ = false;
    std::thread thread_;
};

// A whole reply with status 200 and this body.
std::string ok_reply(const std::string& body);
