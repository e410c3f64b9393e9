/*
 * Writes go to a temporary file that commit renames onto the real path; the destructor removes the
 * temporary file whenever commit has not run.
 */
#include "output_file.h"

#include <stdexcept>
#include <utility>

OutputFile::OutputFile(std::string path) : path_(std::move(path)), temporary_(path_ + ".tmp") {
    file_ = std::fopen(temporary_.c_str(), "wb");
    if (!file_)
        throw std::runtime_error("cannot write " + temporary_);
}

OutputFile::~OutputFile() {
    if (file_) {
        std::fclose(file_);
        std::remove(temporary_.c_str());
    }
}

void OutputFile::commit() {
    // The error flag is read before fclose, and fclose is checked on its own because it flushes
    // buffered bytes and can fail separately.
    const bool written = !std::ferror(file_);
    const bool closed = std::fclose(file_) == 0;
    // Cleared before anything can throw, so the destructor never closes the stream a second time.
    file_ = nullptr;
    if (!written || !closed || std::rename(temporary_.c_str(), path_.c_str()) != 0) {
        std::remove(temporary_.c_str());
        throw std::runtime_error("cannot write " + path_);
    }
}
