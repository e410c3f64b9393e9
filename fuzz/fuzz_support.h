#pragma once

#include "resources/pack.h"
#include "support/pack_file.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>
#include <vector>

// A file that lives in memory and has a path, so that the game's readers open, read and
// close it exactly as they would a file on disk, without touching the disk on every run.
class MemoryFile {
  public:
    explicit MemoryFile(const char* name) : fd_(::memfd_create(name, MFD_CLOEXEC)) {
        if (fd_ < 0) {
            std::perror("memfd_create");
            std::abort();
        }
        path_ = "/proc/self/fd/" + std::to_string(fd_);
    }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;
    ~MemoryFile() { ::close(fd_); }

    // The file holds exactly these bytes afterwards.
    void write(std::string_view bytes) {
        if (::ftruncate(fd_, 0) != 0) {
            std::perror("ftruncate");
            std::abort();
        }
        size_t done = 0;
        while (done < bytes.size()) {
            ssize_t n = ::pwrite(fd_, bytes.data() + done, bytes.size() - done, off_t(done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                std::perror("pwrite");
                std::abort();
            }
            done += size_t(n);
        }
    }

    const std::string& path() const { return path_; }

  private:
    int fd_;
    std::string path_;
};

inline std::string_view as_text(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Makes the process's pack one that holds these assets, read through the real index reader.
inline void load_pack_of(const std::vector<std::pair<std::string, std::string>>& assets) {
    static MemoryFile file("pack");
    file.write(pack_file_bytes(assets));
    load_pack_index(file.path());
}

// A broken expectation of a harness: reported like a crash, with the input saved.
#define FUZZ_EXPECT(condition)                                                                     \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "%s:%d: expectation failed: %s\n", __FILE__, __LINE__,            \
                         #condition);                                                              \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)
