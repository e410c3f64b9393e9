#include "online/http_client.h"

#include "base/unique_handle.h"
#include "base/version.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <system_error>
#include <thread>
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

// What the lookup thread hands back; shared, because the thread may outlive the request.
struct LookupResult {
    std::mutex mutex;
    std::condition_variable done_signal;
    bool done = false;
    std::optional<uint32_t> address;
};

// The host's IPv4 address with the port filled in. The lookup runs on a thread of its own
// and the wait ends at the deadline: a name server that never answers fails the request
// in time, and the thread finishes on its own whenever the resolver gives up.
sockaddr_in resolve(const HostPort& host, const NameLookup& lookup, Clock::time_point deadline) {
    // Only a host name can reach the lookup and the Host line: a name with other
    // characters is refused here, without asking a name server.
    if (!is_host_name(host.host))
        http_fail("Can not to resolve host " + host.host);
    auto result = std::make_shared<LookupResult>();
    try {
        std::thread([result, name = host.host, lookup] {
            std::optional<uint32_t> address;
            try {
                address = lookup(name);
            } catch (...) {
                // A lookup that fails in any way finds no address.
            }
            std::lock_guard lock(result->mutex);
            result->address = address;
            result->done = true;
            result->done_signal.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        http_fail("Can not to resolve host " + host.host);
    }
    std::unique_lock lock(result->mutex);
    if (!result->done_signal.wait_until(lock, deadline, [&] { return result->done; }) ||
        !result->address)
        http_fail("Can not to resolve host " + host.host);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = *result->address;
    address.sin_port = htons(host.port);
    return address;
}

Socket connect_to(const sockaddr_in& address, const std::string& host, Clock::time_point deadline) {
    Socket socket(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!socket.valid())
        http_fail("Can not to create socket");

    // The socket stays non-blocking: every step below waits with the one deadline.
    if (::connect(socket.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        if (errno != EINPROGRESS && errno != EINTR)
            http_fail("Can not to connect to " + host);
        if (!wait_for(socket.fd(), POLLOUT, deadline))
            http_fail("Can not to connect to " + host);
        int error = 0;
        socklen_t length = sizeof error;
        if (::getsockopt(socket.fd(), SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0)
            http_fail("Can not to connect to " + host);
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
                http_fail("Can not to write HTTP request");
        } else if (errno != EINTR) {
            http_fail("Can not to write HTTP request");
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
                http_fail("Can not to read HTTP reply");
        } else if (errno != EINTR) {
            http_fail("Can not to read HTTP reply");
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

std::optional<uint32_t> lookup_ipv4(const std::string& host) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found)
        return std::nullopt;
    std::unique_ptr<addrinfo, AddrInfoFree> addresses(found);
    sockaddr_in address{};
    std::memcpy(&address, addresses->ai_addr, sizeof address);
    return address.sin_addr.s_addr;
}

std::string http_request(const HostPort& host, std::string_view path, std::string_view body,
                         std::chrono::milliseconds deadline, const NameLookup& lookup) {
    // The whole request, name lookup included, ends at the deadline; the connection
    // itself gets at most http_connect_timeout of it.
    const Clock::time_point until = Clock::now() + deadline;
    const sockaddr_in address = resolve(host, lookup, until);
    Socket socket =
        connect_to(address, host.host, std::min(until, Clock::now() + http_connect_timeout));

    std::string request = build_request(host, path, body);
    print_progress("request: ", request);
    send_all(socket, request, until);

    return read_http_reply(
        [&](char* buffer, size_t capacity) { return receive(socket, buffer, capacity, until); });
}
