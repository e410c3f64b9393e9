#pragma once

#include <cstdio>
#include <string>

// Captures what this process writes to standard output (or error) while the object lives:
// the descriptor is pointed at a file of its own, and text() gives what was written so far.
// The stream is flushed at both ends, so printf and std::cout land in it too.
class CapturedOutput {
  public:
    enum Stream { standard_output = 1, standard_error = 2 };
    explicit CapturedOutput(Stream stream = standard_output);
    ~CapturedOutput();
    CapturedOutput(const CapturedOutput&) = delete;
    CapturedOutput& operator=(const CapturedOutput&) = delete;

    // What was written since the capture began.
    std::string text() const;
    // Ends the capture early and gives what was written.
    std::string stop();

  private:
    void flush() const;
    int stream_;
    int saved_ = -1;
    std::FILE* file_ = nullptr;
};
