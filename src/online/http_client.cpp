#include "online/http_client.h"

#include "base/unique_handle.h"
#include "base/version.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

struct SocketTraits {
    using Value = int;
    static constexpr int empty = -1;
    static void release(int fd) { ::close(fd); }
};

// Owns one socket descriptor and closes it on every way out.
class Socket : public UniqueHandle<SocketTraits> {
  public:
    using UniqueHandle::UniqueHandle;
    int fd() const { return get(); }
};

struct AddrInfoFree {
    void operator()(addrinfo* list) const { ::freeaddrinfo(list); }
};

[[noreturn]] void fail(const std::string& message) {
    throw std::runtime_error(message);
}

void print(const char* prefix, std::string_view text) {
    std::fputs(prefix, stdout);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
}

// Waits until the socket is ready for `events` or the deadline passes. False on timeout
// or when the wait itself fails; the caller reports its own step.
bool wait_for(int fd, short events, Clock::time_point deadline) {
    while (true) {
        auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return false;
        pollfd entry{fd, events, 0};
        int ready = ::poll(&entry, 1, static_cast<int>(left.count()));
        if (ready > 0)
            return true;
        if (ready < 0 && errno != EINTR)
            return false;
    }
}

// The first IPv4 address of the host, with the port filled in.
sockaddr_in resolve(const HostPort& host) {
    // Only a host name can reach the lookup and the Host line: a name with other
    // characters is refused here, without asking a name server.
    if (!is_host_name(host.host))
        fail("Can not to resolve host " + host.host);
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.host.c_str(), nullptr, &hints, &found) != 0 || !found)
        fail("Can not to resolve host " + host.host);
    std::unique_ptr<addrinfo, AddrInfoFree> addresses(found);
    sockaddr_in address{};
    std::memcpy(&address, addresses->ai_addr, sizeof address);
    address.sin_port = htons(host.port);
    return address;
}

Socket connect_to(const sockaddr_in& address, const std::string& host, Clock::time_point deadline) {
    Socket socket(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!socket.valid())
        fail("Can not to create socket");

    // The socket stays non-blocking: every step below waits with the one deadline.
    if (::connect(socket.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        if (errno != EINPROGRESS && errno != EINTR)
            fail("Can not to connect to " + host);
        if (!wait_for(socket.fd(), POLLOUT, deadline))
            fail("Can not to connect to " + host);
        int error = 0;
        socklen_t length = sizeof error;
        if (::getsockopt(socket.fd(), SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0)
            fail("Can not to connect to " + host);
    }
    return socket;
}

void send_all(const Socket& socket, std::string_view data, Clock::time_point deadline) {
    while (!data.empty()) {
        // MSG_NOSIGNAL: a server that has gone away fails the send instead of raising
        // SIGPIPE, which would end the game.
        ssize_t sent = ::send(socket.fd(), data.data(), data.size(), MSG_NOSIGNAL);
        if (sent >= 0) {
            data.remove_prefix(static_cast<size_t>(sent));
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            if (!wait_for(socket.fd(), POLLOUT, deadline))
                fail("Can not to write HTTP request");
        } else if (errno != EINTR) {
            fail("Can not to write HTTP request");
        }
    }
}

// Receives up to `capacity` bytes; 0 when the server has closed the connection.
size_t receive(const Socket& socket, char* buffer, size_t capacity, Clock::time_point deadline) {
    while (true) {
        ssize_t got = ::recv(socket.fd(), buffer, capacity, 0);
        if (got >= 0)
            return static_cast<size_t>(got);
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            if (!wait_for(socket.fd(), POLLIN, deadline))
                fail("Can not to read HTTP reply");
        } else if (errno != EINTR) {
            fail("Can not to read HTTP reply");
        }
    }
}

std::string build_request(const HostPort& host, std::string_view path, std::string_view body) {
    std::string request = body.empty() ? "GET /" : "POST /";
    request += path;
    request += " HTTP/1.1\r\nHost: ";
    request += host.host;
    // HTTP/1.1 names the port in the Host line when it is not the default one.
    if (host.port != 80)
        request += ":" + std::to_string(host.port);
    request += "\r\nUser-Agent: Linux (";
    request += game_version;
    request += ")\r\nConnection: close\r\n";
    if (!body.empty()) {
        request += "Content-type: application/x-www-form-urlencoded\r\nContent-Length: ";
        request += std::to_string(body.size());
        request += "\r\n";
    }
    request += "\r\n";
    request += body;
    return request;
}
} // namespace

std::string http_request(const HostPort& host, std::string_view path, std::string_view body,
                         std::chrono::milliseconds deadline) {
    const sockaddr_in address = resolve(host);
    const Clock::time_point until = Clock::now() + deadline;
    Socket socket = connect_to(address, host.host, until);

    std::string request = build_request(host, path, body);
    print("request: ", request);
    send_all(socket, request, until);

    return read_http_reply(
        [&](char* buffer, size_t capacity) { return receive(socket, buffer, capacity, until); });
}
