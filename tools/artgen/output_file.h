#pragma once

#include <cstdio>
#include <string>

// A file the generator writes: the bytes go to "<path>.tmp", and only commit() (after every
// write and the close have succeeded) renames it to <path>. A failed or abandoned write
// removes the temporary file, so a run that fails never leaves a cut-short picture or model
// under its real name.
class OutputFile {
  public:
    explicit OutputFile(std::string path);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    std::FILE* get() const { return file_; }
    void commit();

  private:
    std::string path_;
    std::string temporary_;
    std::FILE* file_ = nullptr;
};
