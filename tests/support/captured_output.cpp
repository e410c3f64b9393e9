/*
 * Points descriptor 1 or 2 at an anonymous temporary file for the object's life and reads that
 * file back on request. The constructor saves the original descriptor with dup before redirecting.
 * stop() collects the text, restores the saved descriptor and closes both. The destructor calls
 * stop(), and any later stop() or text() returns empty.
 */
#include "support/captured_output.h"

#include <iostream>
#include <stdexcept>
#include <unistd.h>

CapturedOutput::CapturedOutput(Stream stream) : stream_(stream) {
    // Flushing before the redirection keeps text buffered earlier out of the capture.
    flush();
    file_ = std::tmpfile();
    saved_ = ::dup(stream_);
    if (!file_ || saved_ < 0 || ::dup2(::fileno(file_), stream_) < 0) {
        if (file_)
            std::fclose(file_);
        if (saved_ >= 0)
            ::close(saved_);
        throw std::runtime_error("cannot capture the output");
    }
}

CapturedOutput::~CapturedOutput() {
    stop();
}

void CapturedOutput::flush() const {
    if (stream_ == standard_output) {
        std::cout.flush();
        std::fflush(stdout);
    } else {
        std::cerr.flush();
        std::fflush(stderr);
    }
}

std::string CapturedOutput::text() const {
    if (!file_)
        return {};
    flush();
    std::string bytes;
    char buffer[4096];
    for (off_t at = 0;;) {
        // pread reads at an offset without moving the file position the writes use, so text() can
        // be called again and again while the capture runs.
        ssize_t n = ::pread(::fileno(file_), buffer, sizeof buffer, at);
        if (n <= 0)
            break;
        bytes.append(buffer, size_t(n));
        at += n;
    }
    return bytes;
}

std::string CapturedOutput::stop() {
    if (!file_)
        return {};
    std::string bytes = text();
    ::dup2(saved_, stream_);
    ::close(saved_);
    std::fclose(file_);
    file_ = nullptr;
    saved_ = -1;
    return bytes;
}
