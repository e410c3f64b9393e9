#pragma once

#include "base/unique_handle.h"

#include <cstdint>
#include <map>
#include <string>

// Every asset of the game lives in one pack file: a text index of "name offset size"
// lines ended by an "END" line, then the assets' bytes. A line whose numbers are no
// unsigned 32-bit decimals, or whose name holds a NUL byte, names no asset.

// A read cursor over one asset. Owns nothing; copy freely.
struct PackEntry {
    uint32_t offset = 0;   // where the asset starts in the pack file
    uint32_t position = 0; // read position inside the asset, 0..size
    uint32_t size = 0;     // the asset's length
    // The asset's name, for error messages; owned by the pack's index.
    const char* name = nullptr;
};

struct PackLocation {
    uint32_t offset;
    uint32_t size;
};

// A file descriptor, closed with its owner.
struct FileDescriptorTraits {
    using Value = int;
    static constexpr int empty = -1;
    static void release(int fd);
};

struct PackState {
    UniqueHandle<FileDescriptorTraits> pack_fd;
    std::string pack_path; // for error messages
    std::map<std::string, PackLocation> pack_index;
};

// The one open pack of the process. Tests reset it by assigning a fresh PackState.
extern PackState pack;

// Opens the pack and reads its index. Raises "Unable to open: <path>", and an error naming
// the pack when it cannot be read or holds no index at all (an empty file, say).
void load_pack_index(const std::string& path);

// The asset of that name, positioned at its start. Raises "Unable to find <name>".
PackEntry pack_open(const std::string& name);

// Reads up to count bytes at the entry's position and advances it; returns how many
// were read (0 at the end). Raises "Unable to read from pack file <path>: ..." naming the
// asset and the bytes it could not read when the file holds fewer bytes than the index
// promises (a pack cut short) or the read fails. Safe to call from two threads at once on
// different entries: every read is one positioned read.
uint32_t pack_read(PackEntry& entry, void* destination, uint32_t count);

// Moves the position; beyond the end it stops at the end.
void pack_seek(PackEntry& entry, uint32_t new_position);
uint32_t pack_tell(const PackEntry& entry);
