#pragma once

#include <chrono>
#include <string>
#include <string_view>

// One request's line for the log: UTC time with milliseconds, client address, method,
// path, status and how long the request took, separated by blanks. Bytes of the method and
// path that are not printable ASCII are written as \xNN, so that no request can forge or
// break a line.
std::string request_log_line(std::chrono::system_clock::time_point when, std::string_view address,
                             std::string_view method, std::string_view path, int status,
                             std::chrono::steady_clock::duration duration);

// Writes one line to standard output as a whole, also when several threads log at once.
void write_log_line(const std::string& line);
