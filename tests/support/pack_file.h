#pragma once

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

// The bytes of a pack holding these assets in this order: one index line per asset
// ("name offset size"), "END", then the assets back to back. The numbers have a fixed
// width, so the index's length is known before the offsets it holds.
inline std::string pack_file_bytes(const std::vector<std::pair<std::string, std::string>>& assets) {
    size_t index_size = 4; // "END\n"
    for (const auto& [name, bytes] : assets)
        index_size += name.size() + 23; // " %010zu %010zu\n"
    std::string index, data;
    for (const auto& [name, bytes] : assets) {
        char line[64];
        std::snprintf(line, sizeof line, " %010zu %010zu\n", index_size + data.size(),
                      bytes.size());
        index += name + line;
        data += bytes;
    }
    return index + "END\n" + data;
}
