#include "scripted_server.h"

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

// No connection of a test lasts longer than this, whatever the client does.
constexpr std::chrono::seconds connection_limit{10};

// A non-blocking TCP socket bound to an ephemeral port of 127.0.0.1.
int bound_socket(uint16_t& port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw std::runtime_error("test server: no socket");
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
    size_t end = request.find("\r\n\r\n");
    if (end == std::string::npos)
        return false;
    size_t body = end + 4;
    size_t length = 0;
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
        ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL);
        if (sent > 0) {
            data += sent;
            size -= static_cast<size_t>(sent);
        } else if (sent < 0 && (errno == EAGAIN || errno == EINTR)) {
            if (!wait_for(fd, POLLOUT, until, stopping))
                return false;
        } else {
            gone = sent < 0 && (errno == EPIPE || errno == ECONNRESET);
            return false;
        }
    }
    return true;
}
} // namespace

ScriptedServer::ScriptedServer(ServerScript script) : script_(std::move(script)) {
    listener_ = bound_socket(port_);
    if (::listen(listener_, 4) != 0) {
        ::close(listener_);
        throw std::runtime_error("test server: cannot listen");
    }
    thread_ = std::thread([this] { serve(); });
}

ScriptedServer::~ScriptedServer() {
    stopping_ = true;
    join();
    ::close(listener_);
}

void ScriptedServer::join() {
    if (thread_.joinable())
        thread_.join();
}

void ScriptedServer::serve() {
    const Clock::time_point until = Clock::now() + connection_limit;
    if (!wait_for(listener_, POLLIN, until, stopping_))
        return;
    int fd = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0)
        return;
    if (script_.then == ServerScript::Then::reset) {
        ::close(fd);
        return;
    }

    // The whole request first, as a real server reads it.
    char piece[4096];
    while (!request_complete(request_)) {
        if (!wait_for(fd, POLLIN, until, stopping_))
            break;
        ssize_t got = ::recv(fd, piece, sizeof piece, 0);
        if (got > 0)
            request_.append(piece, static_cast<size_t>(got));
        else if (got == 0 || (errno != EAGAIN && errno != EINTR))
            break;
    }

    // The reply, at once or in pieces with pauses between them.
    const std::string& reply = script_.reply;
    size_t step = script_.piece_size > 0 ? script_.piece_size : reply.size();
    bool client_there = true;
    bool gone = false;
    for (size_t at = 0; at < reply.size() && client_there; at += step) {
        if (at > 0 && script_.piece_gap.count() > 0)
            std::this_thread::sleep_for(script_.piece_gap);
        client_there = send_all(fd, reply.data() + at, std::min(step, reply.size() - at), until,
                                stopping_, gone);
    }

    switch (script_.then) {
    case ServerScript::Then::hold:
        // Read (and drop) whatever comes until the client closes its end.
        while (wait_for(fd, POLLIN, until, stopping_)) {
            ssize_t got = ::recv(fd, piece, sizeof piece, 0);
            if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) {
                saw_client_close_ = true;
                break;
            }
        }
        break;
    case ServerScript::Then::endless:
        while (client_there && !stopping_ && Clock::now() < until)
            client_there = send_all(fd, script_.endless_piece.data(), script_.endless_piece.size(),
                                    until, stopping_, gone);
        saw_client_close_ = gone;
        break;
    default:
        break;
    }
    ::close(fd);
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
    for (int& filler : fillers_) {
        filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        ::connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address);
        pollfd entry{filler, POLLOUT, 0};
        ::poll(&entry, 1, 200);
    }
}

FullListener::~FullListener() {
    for (int filler : fillers_)
        ::close(filler);
    ::close(listener_);
}

int open_descriptor_count() {
    int count = 0;
    if (DIR* dir = ::opendir("/proc/self/fd")) {
        while (const dirent* entry = ::readdir(dir))
            if (entry->d_name[0] != '.')
                ++count;
        ::closedir(dir);
    }
    return count - 1; // the directory's own descriptor
}
