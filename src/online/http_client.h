#pragma once

#include "online/highscore_protocol.h"
#include "online/http_reply.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// How long one request may take, from the name lookup to the last byte of the reply:
// looking up, connecting, sending and receiving share it.
constexpr std::chrono::milliseconds http_default_deadline{10000};
// The longest wait for the connection itself, within the deadline.
constexpr std::chrono::milliseconds http_connect_timeout{5000};

// Looks a host name up: its first IPv4 address in network byte order, or nullopt. It may
// block for as long as the resolver likes; it runs on a thread of its own that may
// outlive the request, so it must not refer to the caller's local state.
using NameLookup = std::function<std::optional<uint32_t>(const std::string& host)>;

// The system's resolver (getaddrinfo).
std::optional<uint32_t> lookup_ipv4(const std::string& host);

// One HTTP/1.1 request over its own connection ("Connection: close") to host.host on
// host.port. `path` has no leading slash. An empty `body` sends a GET; any other body is
// POSTed as a URL-encoded form. Returns the reply body of a 200 reply; every failure
// raises std::runtime_error with the message to show the player. The host is looked up
// afresh on every call, through `lookup`; the call returns by the deadline even when
// the lookup hangs. The socket is closed whichever way the call ends.
std::string http_request(const HostPort& host, std::string_view path, std::string_view body,
                         std::chrono::milliseconds deadline = http_default_deadline,
                         const NameLookup& lookup = lookup_ipv4);
