/*
 * Answers loopback HTTP connections on a worker thread that the constructor starts. Each accepted
 * connection is read until its header block and announced body have arrived, or a wait runs out.
 * The request is stored under the mutex, then the next canned reply is sent and the connection
 * closed. The destructor sets stopping_ under the same mutex and joins the thread, which checks
 * the flag between 50 ms polls.
 */
#include "reply_server.h"

#include <arpa/inet.h>
#include <cstdlib>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// The length a request's header block announces for its body, 0 when none.
size_t announced_length(const std::string& head) {
    // Only these two spellings are matched, because find is case-sensitive; any other spelling
    // counts as no body.
    for (const char* name : {"Content-Length: ", "Content-length: "}) {
        size_t at = head.find(name);
        if (at != std::string::npos)
            return std::strtoul(head.c_str() + at + std::string(name).size(), nullptr, 10);
    }
    return 0;
}

// Reads one whole request, or what came within the time.
std::string read_request(int fd) {
    std::string request;
    char buffer[4096];
    for (;;) {
        size_t end = request.find("\r\n\r\n");
        // Example: a header block ending at offset 100 with "Content-Length: 10" is complete once
        // 114 bytes are in.
        if (end != std::string::npos &&
            request.size() >= end + 4 + announced_length(request.substr(0, end)))
            return request;
        pollfd p{fd, POLLIN, 0};
        // A 5 second silence ends the read with whatever has arrived.
        if (poll(&p, 1, 5000) <= 0)
            return request;
        ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return request;
        request.append(buffer, size_t(n));
    }
}
} // namespace

ReplyServer::ReplyServer(std::vector<std::string> replies) : replies_(std::move(replies)) {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 from the zeroed address lets bind pick an ephemeral port, and getsockname reads it
    // back.
    socklen_t length = sizeof address;
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(listener_, 8) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("reply server: no listener on 127.0.0.1");
    port_ = ntohs(address.sin_port);
    // Started last, so listener_ and port_ are set before serve runs.
    thread_ = std::thread([this] { serve(); });
}

ReplyServer::~ReplyServer() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    // Joining before close keeps serve from polling a closed descriptor.
    thread_.join();
    close(listener_);
}

std::vector<std::string> ReplyServer::requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

void ReplyServer::serve() {
    size_t next = 0;
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stopping_)
                return;
        }
        pollfd p{listener_, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0)
            continue;
        int fd = accept(listener_, nullptr, nullptr);
        if (fd < 0)
            continue;
        if (next < replies_.size()) {
            std::string request = read_request(fd);
            {
                std::lock_guard<std::mutex> lock(mutex_);
                requests_.push_back(request);
            }
            // next advances once per reply, so each reply is sent once, in order.
            const std::string& reply = replies_[next++];
            // MSG_NOSIGNAL keeps a peer that already hung up from raising SIGPIPE.
            send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
        }
        close(fd);
    }
}

std::string ok_reply(const std::string& body) {
    // Example: an empty body gives "Content-Length: 0".
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}
