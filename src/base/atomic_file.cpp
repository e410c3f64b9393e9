#include "base/atomic_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {
// Syncs the folder that holds `path`, so that a rename into it survives a power cut. A
// file system that cannot sync a folder (EINVAL) has nothing more to make lasting.
void sync_folder_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "."
                               : slash == 0               ? "/"
                                                          : path.substr(0, slash);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}
} // namespace

int write_file_atomically(const std::string& path, std::string_view bytes) {
    const std::string temporary = path + ".partial";
    if (::unlink(temporary.c_str()) != 0 && errno != ENOENT && errno != EISDIR)
        return errno;
    // O_EXCL with O_NOFOLLOW: never through a link or a file someone made meanwhile.
    const int fd =
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno;
    size_t done = 0;
    int error = 0;
    while (done < bytes.size() && !error) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0)
            done += size_t(n);
        else if (n < 0 && errno != EINTR)
            error = errno;
        else if (n == 0)
            error = EIO;
    }
    if (!error && ::fsync(fd) != 0)
        error = errno;
    // A failed close can be the write's own failure, reported late (NFS, quotas).
    if (::close(fd) != 0 && !error)
        error = errno;
    if (!error && ::rename(temporary.c_str(), path.c_str()) != 0)
        error = errno;
    if (error) {
        ::unlink(temporary.c_str());
        return error;
    }
    sync_folder_of(path);
    return 0;
}

bool write_file_atomically(const std::string& path, std::string_view bytes, std::string& error) {
    const int failure = write_file_atomically(path, bytes);
    if (failure != 0)
        error = path + ": " + std::strerror(failure);
    return failure == 0;
}
