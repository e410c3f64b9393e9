#include "resources/pack.h"

#include "base/text.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <stdexcept>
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
    // The first line for a name wins.
    state.pack_index.emplace(tokens[0], PackLocation{offset, size});
    return true;
}

void load_pack_index(const std::string& path) {
    PackState state;
    state.pack_fd.reset(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (state.pack_fd < 0)
        throw std::runtime_error("Unable to open: " + path);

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
            if (n <= 0)
                break;
            buffer.append(chunk, static_cast<size_t>(n));
            continue;
        }
        if (!parse_index_line(buffer.data() + p, buffer.data() + line_end, state))
            break;
        p = line_end + 1;
        search_from = p;
    }
    pack = std::move(state);
}

PackEntry pack_open(const std::string& name) {
    auto it = pack.pack_index.find(name);
    if (it == pack.pack_index.end())
        throw std::runtime_error("Unable to find " + name);
    return PackEntry{it->second.offset, 0, it->second.size};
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
            throw std::runtime_error("Unable to read from pack file");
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
