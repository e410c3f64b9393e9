#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Writes `bytes` to `path` whole or not at all: into a temporary file beside it
// (`path` + ".partial"), synced to the disk, then renamed over `path`, and the folder synced
// so that the rename lasts too. Whatever fails, `path` keeps the file it had (or stays
// absent) and no temporary file is left. A temporary file left by a run that died is taken
// away, never written through (it may be a link to someone's file). Returns 0, or the errno
// of the step that failed.
int write_file_atomically(const std::string& path, std::string_view bytes);

// The same, with a failure's reason in `error` as "<path>: <reason>".
bool write_file_atomically(const std::string& path, std::string_view bytes, std::string& error);

inline bool write_file_atomically(const std::string& path, const std::vector<uint8_t>& bytes,
                                  std::string& error) {
    return write_file_atomically(
        path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error);
}
