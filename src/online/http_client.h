#pragma once

#include "online/highscore_protocol.h"
#include "online/http_reply.h"

#include <chrono>
#include <string>
#include <string_view>

// How long one request may take once its host is looked up, from the start of the
// connection to the last byte of the reply: connecting, sending and receiving share it.
constexpr std::chrono::milliseconds http_default_deadline{10000};

// One HTTP/1.1 request over its own connection ("Connection: close") to host.host on
// host.port. `path` has no leading slash. An empty `body` sends a GET; any other body is
// POSTed as a URL-encoded form. Returns the reply body of a 200 reply; every failure
// raises std::runtime_error with the message to show the player. The host is looked up
// afresh on every call; the socket is closed whichever way the call ends.
std::string http_request(const HostPort& host, std::string_view path, std::string_view body,
                         std::chrono::milliseconds deadline = http_default_deadline);
