/*
 * A loopback HTTP server for tests. A background thread serves one connection at a time, following
 * a list of scripts in order. serve() accepts each connection and passes it to serve_one, which
 * reads a whole request, records it, writes the reply whole or in timed pieces, then closes,
 * holds, streams or resets as the script says. The served count, the recorded requests and the
 * close flag are shared with the test thread under one mutex. join() waits on a condition variable
 * until the count reaches the number of scripts. Helpers add a refusing port, a full listener and
 * a descriptor count.
 */
#include "support/fake_http_server.h"

#include "support/test_time.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace {
using Clock = std::chrono::steady_clock;

// No connection of a test lasts longer than this (times the time factor), whatever the
// client does; nor does join() wait longer for a connection that never comes.
constexpr std::chrono::seconds connection_limit{10};

// A non-blocking TCP socket bound to an ephemeral port of 127.0.0.1.
int bound_socket(uint16_t& port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw std::runtime_error("test server: no socket");
    // The zeroed address leaves port 0, which asks the system for a free port; getsockname then
    // reports the port it chose.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        throw std::runtime_error("test server: cannot bind to 127.0.0.1");
    }
    port = ntohs(address.sin_port);
    return fd;
}

// Waits for `events` in short slices so that a stopping server notices; false when
// `until` passes or the server stops.
bool wait_for(int fd, short events, Clock::time_point until, const std::atomic<bool>& stopping) {
    // Polling in 20 ms slices means a stop request is noticed within about one slice.
    while (!stopping && Clock::now() < until) {
        pollfd entry{fd, events, 0};
        int ready = ::poll(&entry, 1, 20);
        if (ready > 0)
            return true;
        if (ready < 0 && errno != EINTR)
            return false;
    }
    return false;
}

// True once `request` holds a header block and as many body bytes as it announces.
bool request_complete(const std::string& request) {
    // Example: with the blank line starting at offset 40 and Content-Length: 5, the body starts at
    // 44 and the request is complete at 49 bytes.
    size_t end = request.find("\r\n\r\n");
    if (end == std::string::npos)
        return false;
    size_t body = end + 4;
    size_t length = 0;
    // The header counts only before the blank line and only with this exact spelling; offset 18
    // skips the CRLF and "Content-Length: " prefix, and without the header the body is taken as
    // empty.
    size_t at = request.find("\r\nContent-Length: ");
    if (at != std::string::npos && at < end)
        length = std::stoul(request.substr(at + 18));
    return request.size() >= body + length;
}

// Sends all of `data`; false when the client has gone (then `gone` is set) or the time
// is up.
bool send_all(int fd, const char* data, size_t size, Clock::time_point until,
              const std::atomic<bool>& stopping, bool& gone) {
    while (size > 0) {
        // MSG_NOSIGNAL turns a write to a closed connection into EPIPE instead of a SIGPIPE that
        // would end the test process.
        ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL);
        if (sent > 0) {
            data += sent;
            size -= static_cast<size_t>(sent);
        } else if (sent < 0 && (errno == EAGAIN || errno == EINTR)) {
            if (!wait_for(fd, POLLOUT, until, stopping))
                return false;
        } else {
            // Only EPIPE and ECONNRESET count as the client having gone; any other failure returns
            // false without setting it.
            gone = sent < 0 && (errno == EPIPE || errno == ECONNRESET);
            return false;
        }
    }
    return true;
}
} // namespace

FakeHttpServer::FakeHttpServer(std::vector<ServerScript> scripts) : scripts_(std::move(scripts)) {
    listener_ = bound_socket(port_);
    if (::listen(listener_, 8) != 0) {
        ::close(listener_);
        throw std::runtime_error("test server: cannot listen");
    }
    thread_ = std::thread([this] { serve(); });
}

namespace {
std::vector<ServerScript> whole_replies(const std::vector<std::string>& replies) {
    std::vector<ServerScript> scripts;
    for (const std::string& reply : replies)
        scripts.emplace_back(reply);
    return scripts;
}
} // namespace

FakeHttpServer::FakeHttpServer(const std::vector<std::string>& replies)
    : FakeHttpServer(whole_replies(replies)) {}

FakeHttpServer::~FakeHttpServer() {
    // Setting stopping_ makes the polling loops in serve() and serve_one return, so the thread can
    // be joined.
    stopping_ = true;
    if (thread_.joinable())
        thread_.join();
    ::close(listener_);
}

void FakeHttpServer::join() {
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // Returns when every script has been used or the scaled limit passes; serving stops either
        // way, so later connections are never served.
        served_changed_.wait_for(lock, scaled(connection_limit),
                                 [this] { return served_ >= scripts_.size(); });
    }
    stopping_ = true;
    if (thread_.joinable())
        thread_.join();
}

std::vector<std::string> FakeHttpServer::requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

std::string FakeHttpServer::request() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_.empty() ? std::string() : requests_.front();
}

bool FakeHttpServer::saw_client_close() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return saw_client_close_;
}

void FakeHttpServer::serve() {
    while (!stopping_) {
        pollfd entry{listener_, POLLIN, 0};
        if (::poll(&entry, 1, 20) <= 0)
            continue;
        int fd = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        size_t next;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            next = served_;
        }
        // Past the last script, a connection is closed at once.
        if (next < scripts_.size())
            serve_one(fd, scripts_[next]);
        ::close(fd);
        // The count rises only after the socket is closed, so a join() woken by it never stops the
        // server in the middle of a reply.
        if (next < scripts_.size()) {
            std::lock_guard<std::mutex> lock(mutex_);
            ++served_;
            served_changed_.notify_all();
        }
    }
}

void FakeHttpServer::serve_one(int fd, const ServerScript& script) {
    const Clock::time_point until = Clock::now() + scaled(connection_limit);
    // A reset script returns before reading: the caller closes the socket at once, nothing is
    // recorded, and the count still rises.
    if (script.then == ServerScript::Then::reset)
        return;

    // The whole request first, as a real server reads it.
    std::string request;
    char piece[4096];
    while (!request_complete(request)) {
        // A client that stops sending leaves the request as far as it got, and that partial
        // request is still recorded.
        if (!wait_for(fd, POLLIN, until, stopping_))
            break;
        ssize_t got = ::recv(fd, piece, sizeof piece, 0);
        if (got > 0)
            request.append(piece, static_cast<size_t>(got));
        else if (got == 0 || (errno != EAGAIN && errno != EINTR))
            break;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.push_back(request);
    }

    // The reply, at once or in pieces with pauses between them.
    const std::string& reply = script.reply;
    // Example: a 100-byte reply with piece_size 30 goes out as 30, 30, 30 and 10 bytes, with
    // piece_gap before each piece after the first.
    size_t step = script.piece_size > 0 ? script.piece_size : reply.size();
    bool client_there = true;
    bool gone = false;
    for (size_t at = 0; at < reply.size() && client_there; at += step) {
        if (at > 0 && script.piece_gap.count() > 0)
            std::this_thread::sleep_for(script.piece_gap);
        client_there = send_all(fd, reply.data() + at, std::min(step, reply.size() - at), until,
                                stopping_, gone);
    }

    bool client_closed = false;
    switch (script.then) {
    case ServerScript::Then::hold:
        // Read (and drop) whatever comes until the client closes its end.
        while (wait_for(fd, POLLIN, until, stopping_)) {
            ssize_t got = ::recv(fd, piece, sizeof piece, 0);
            // EAGAIN and EINTR mean there is nothing to read yet; end of stream or any other error
            // counts as the client closing.
            if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) {
                client_closed = true;
                break;
            }
        }
        break;
    case ServerScript::Then::endless:
        while (client_there && !stopping_ && Clock::now() < until)
            client_there = send_all(fd, script.endless_piece.data(), script.endless_piece.size(),
                                    until, stopping_, gone);
        // Streaming ends when the client goes, the server stops or time runs out, and only the
        // first of these counts as a close.
        client_closed = gone;
        break;
    default:
        break;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // Each connection that gets this far overwrites the flag; a reset script returns earlier and
    // leaves it unchanged.
    saw_client_close_ = client_closed;
}

std::string ok_reply(const std::string& body) {
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

RefusingPort::RefusingPort() {
    fd_ = bound_socket(port_);
}

RefusingPort::~RefusingPort() {
    ::close(fd_);
}

FullListener::FullListener() {
    listener_ = bound_socket(port_);
    // A backlog of 0 takes one connection into the queue; later ones are never answered.
    if (::listen(listener_, 0) != 0)
        throw std::runtime_error("test server: cannot listen");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port_);
    // Each filler connects without blocking and waits up to a scaled 200 ms for its connection to
    // be queued; nothing ever accepts the fillers, so they keep the queue full.
    for (int& filler : fillers_) {
        filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        ::connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address);
        pollfd entry{filler, POLLOUT, 0};
        ::poll(&entry, 1, int(scaled(std::chrono::milliseconds(200)).count()));
    }
}

FullListener::~FullListener() {
    for (int filler : fillers_)
        ::close(filler);
    ::close(listener_);
}

int open_descriptor_count() {
    int count = 0;
    // Each entry in /proc/self/fd is one open descriptor; the names "." and ".." are skipped, and
    // when the directory cannot be opened the result is -1.
    if (DIR* dir = ::opendir("/proc/self/fd")) {
        while (const dirent* entry = ::readdir(dir))
            if (entry->d_name[0] != '.')
                ++count;
        ::closedir(dir);
    }
    return count - 1; // the directory's own descriptor
}
