#include "resources/pack.h"

#include "base/text.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

PackState pack;

void FileDescriptorTraits::release(int fd) {
    ::close(fd);
}

// Leading decimal digits of `text` (at least one), as long as the value fits 32 bits.
static bool parse_uint32(const std::string& text, uint32_t& value) {
    uint64_t v = 0;
    size_t i = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        v = v * 10 + static_cast<uint64_t>(text[i] - '0');
        if (v > UINT32_MAX)
            return false;
    }
    value = static_cast<uint32_t>(v);
    return i > 0;
}

// One index line (without its line feed). Returns false at the "END" line.
static bool parse_index_line(const char* begin, const char* end, PackState& state) {
    std::string tokens[3];
    int count = 0;
    LineWords words(std::string_view(begin, size_t(end - begin)));
    while (count < 3 && words.next(tokens[count]))
        ++count;
    if (count >= 1 && tokens[0] == "END")
        return false;
    if (count < 3)
        return true;
    // Offsets and sizes are unsigned 32-bit decimals. A line whose numbers are not (a
    // sign, letters, a value past 4 GiB) names no asset, rather than one that wraps
    // around to some other place in the file.
    uint32_t offset, size;
    if (!parse_uint32(tokens[1], offset) || !parse_uint32(tokens[2], size))
        return true;
    // Asset names are file names, which never hold a NUL byte. A name that does could not
    // be asked for by a loader, and every message about it would name another asset (the
    // text before the NUL), so it names no asset either.
    if (tokens[0].find('\0') != std::string::npos)
        return true;
    // The first line for a name wins.
    state.pack_index.emplace(tokens[0], PackLocation{offset, size});
    return true;
}

void load_pack_index(const std::string& path) {
    PackState state;
    state.pack_path = path;
    // Not waiting on the open: a FIFO in the pack's place would hold the start for ever.
    state.pack_fd.reset(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (state.pack_fd < 0)
        throw std::runtime_error("Unable to open: " + path);
    struct stat info;
    if (::fstat(state.pack_fd, &info) != 0 || !S_ISREG(info.st_mode))
        throw std::runtime_error("Unable to open: " + path + ": not a regular file");

    std::string buffer;
    size_t p = 0;           // start of the unfinished line
    size_t search_from = 0; // its bytes before this hold no line feed
    char chunk[256];
    for (;;) {
        size_t line_end = buffer.find('\n', search_from);
        if (line_end == std::string::npos) {
            // Keep the unfinished line, read more; the index ends quietly at end of file.
            // Only the new bytes can end it, so a long line costs time in step with its length.
            buffer.erase(0, p);
            p = 0;
            search_from = buffer.size();
            ssize_t n = ::read(state.pack_fd, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                throw std::runtime_error("Unable to read the index of pack file " + path + ": " +
                                         std::strerror(errno));
            if (n == 0)
                break;
            buffer.append(chunk, static_cast<size_t>(n));
            continue;
        }
        if (!parse_index_line(buffer.data() + p, buffer.data() + line_end, state))
            break;
        p = line_end + 1;
        search_from = p;
    }
    // Without a single asset the game cannot even draw its first frame: say so here, not
    // with the name of the first asset it looks for.
    if (state.pack_index.empty())
        throw std::runtime_error("The pack file " + path + " holds no index" +
                                 (info.st_size == 0 ? " (it is empty)" : ""));
    pack = std::move(state);
}

// What a failed read of an entry could not read and why: the pack, the asset and its
// bytes, and where the file ended (a pack cut short) or the system's reason.
static std::string read_error(const PackEntry& entry, uint64_t at, int error) {
    // Put together whole, not through format_string's 1023 characters: a long path or
    // name would otherwise cut the message before it says what failed.
    const std::string what = "Unable to read from pack file " + pack.pack_path + ": " +
                             (entry.name ? entry.name : "an asset");
    const std::string first = std::to_string(entry.offset);
    const std::string end = std::to_string(uint64_t(entry.offset) + entry.size);
    struct stat info;
    if (!error && ::fstat(pack.pack_fd, &info) == 0 && uint64_t(info.st_size) <= at)
        return what + " needs bytes " + first + " to " + end + ", but the file ends at byte " +
               std::to_string(info.st_size) + " (the pack is cut short)";
    return what + " (bytes " + first + " to " + end +
           "): " + (error ? std::strerror(error) : "the file ended early");
}

PackEntry pack_open(const std::string& name) {
    auto it = pack.pack_index.find(name);
    if (it == pack.pack_index.end())
        throw std::runtime_error("Unable to find " + name);
    return PackEntry{it->second.offset, 0, it->second.size, it->first.c_str()};
}

uint32_t pack_read(PackEntry& entry, void* destination, uint32_t count) {
    uint32_t n = std::min(count, entry.size - entry.position);
    if (n == 0)
        return 0;
    // An index entry may claim bytes past the end of the file (or past 4 GiB); such a
    // read fails instead of wrapping around to another asset.
    uint64_t start = uint64_t(entry.offset) + entry.position;
    auto* out = static_cast<char*>(destination);
    uint32_t done = 0;
    while (done < n) {
        ssize_t got = ::pread(pack.pack_fd, out + done, n - done, static_cast<off_t>(start + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            throw std::runtime_error(read_error(entry, start + done, got < 0 ? errno : 0));
        done += static_cast<uint32_t>(got);
    }
    entry.position += n;
    return n;
}

void pack_seek(PackEntry& entry, uint32_t new_position) {
    entry.position = std::min(new_position, entry.size);
}

uint32_t pack_tell(const PackEntry& entry) {
    return entry.position;
}
