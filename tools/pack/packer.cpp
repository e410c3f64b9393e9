// The pack builder: joins the generated assets into one pack file, a text index of
// "name offset size" lines ended by "END", then the assets' bytes. Names are the files'
// own names, in byte order, so the same files always give the same pack.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path.string());
    }
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The index text for the given sizes once the data starts right after it. The offsets
// depend on the index's own length, so it is built until that length no longer changes.
std::string build_index(const std::map<std::string, std::string>& assets) {
    std::string index;
    size_t guess = 0;
    for (;;) {
        index.clear();
        size_t offset = guess;
        for (const auto& [name, bytes] : assets) {
            index +=
                name + " " + std::to_string(offset) + " " + std::to_string(bytes.size()) + "\n";
            offset += bytes.size();
        }
        index += "END\n";
        if (index.size() == guess) {
            return index;
        }
        guess = index.size();
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <pack> <asset file>...\n", argv[0]);
        return 2;
    }
    try {
        std::map<std::string, std::string> assets;
        for (int i = 2; i < argc; ++i) {
            fs::path path = argv[i];
            std::string name = path.filename().string();
            if (name.empty() || name.find_first_of(" \t\r\n") != std::string::npos ||
                name == "END") {
                throw std::runtime_error("unusable asset name: " + path.string());
            }
            if (assets.count(name)) {
                throw std::runtime_error("two assets named " + name);
            }
            assets[name] = read_file(path);
        }
        std::string index = build_index(assets);
        uint64_t total = index.size();
        for (const auto& [name, bytes] : assets) {
            total += bytes.size();
        }
        if (total > 0xffffffffu) {
            throw std::runtime_error("the pack would be larger than 4 GiB");
        }
        fs::path out = argv[1];
        fs::path temp = out;
        temp += ".part";
        // Written aside and renamed into place; a failed write takes its part file with it.
        try {
            std::ofstream f(temp, std::ios::binary | std::ios::trunc);
            if (!f) {
                throw std::runtime_error("cannot write " + temp.string());
            }
            f << index;
            for (const auto& [name, bytes] : assets) {
                f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            }
            f.close();
            if (!f) {
                throw std::runtime_error("cannot write " + temp.string());
            }
            fs::rename(temp, out);
        } catch (...) {
            std::error_code ignored;
            fs::remove(temp, ignored);
            throw;
        }
        std::printf("packed %zu assets, %llu bytes, into %s\n", assets.size(),
                    static_cast<unsigned long long>(total), out.string().c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ERROR: %s\n", e.what());
        return 1;
    }
    return 0;
}
