// karvelon-verify FILE: re-runs a recorded game through the simulation and checks it.
// One line per level (its pieces' scores and the money after it), then the final money
// and whether the cheat or the shop was used. Exit 0 when the replay is whole and every
// check holds; 1 with "replay FILE: level L frame N: reason" otherwise.
#include "replay/verifier.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        std::fprintf(
            argc == 2 ? stdout : stderr,
            "usage: karvelon-verify FILE\n"
            "Re-runs a Karvelon replay and prints each level's piece scores and money,\n"
            "then the final money and whether the cheat or the shop was used.\n"
            "Exit status 0 when the replay is whole and every check holds, 1 otherwise.\n");
        return argc == 2 ? 0 : 1;
    }
    const char* path = argv[1];
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "replay %s: %s\n", path, std::strerror(errno));
        return 1;
    }
    // The reader's unpacked-size cap holds whatever the file's size; the file itself is
    // read whole, so keep it to a sane size too.
    constexpr std::streamoff largest_file = 64 << 20;
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    if (size < 0 || size > largest_file) {
        std::fprintf(stderr, "replay %s: larger than %lld bytes\n", path,
                     static_cast<long long>(largest_file));
        return 1;
    }
    file.seekg(0);
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (!file.read(reinterpret_cast<char*>(bytes.data()), size)) {
        std::fprintf(stderr, "replay %s: cannot be read\n", path);
        return 1;
    }
    const VerifyResult result = verify_replay(bytes.data(), bytes.size());
    if (!result.ok) {
        std::fprintf(stderr, "replay %s: %s\n", path, result.message.c_str());
        return 1;
    }
    std::fputs(verify_report(result).c_str(), stdout);
    return 0;
}
