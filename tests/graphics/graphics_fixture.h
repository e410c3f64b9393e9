#pragma once

#include "graphics/gl.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

// A PNG file in memory, written with libpng: `rows` holds the rows exactly as the file
// stores them (packed samples for depths below 8, big-endian pairs for 16 bits).
// `palette` entries are used for palette pictures.
std::string encode_png(int width, int height, int color_type, int bit_depth,
                       const std::vector<uint8_t>& rows, int palette_entries = 0,
                       bool interlaced = false);

// A picture of 8-bit samples, channels 1, 3 or 4, every sample made by `sample`.
template <typename F> std::string make_png(int width, int height, int channels, F sample) {
    std::vector<uint8_t> rows;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c)
                rows.push_back(static_cast<uint8_t>(sample(x, y, c)));
    int type = channels == 1 ? 0 : channels == 3 ? 2 : 6;
    return encode_png(width, height, type, 8, rows);
}

// Writes the assets into a pack file of the test's own and opens it as the game's pack.
void install_pack(const std::vector<std::pair<std::string, std::string>>& assets);
// Opens these bytes, index included, as the game's pack.
void install_pack_file(const std::string& file);

// The chunk of that type in a PNG file: offset of its data and its length.
std::pair<size_t, size_t> find_chunk(const std::string& png, const char* type);
// Rewrites the chunk's checksum so that it matches its (altered) data.
void fix_chunk_crc(std::string& png, const char* type);

// One real SDL window with a GL context for the whole test program (offscreen driver).
class GlEnvironment : public ::testing::Environment {
  public:
    void SetUp() override;
};

struct Rgba {
    int r, g, b, a;
    bool operator==(const Rgba&) const = default;
};
void PrintTo(const Rgba& c, std::ostream* out);

constexpr int test_screen_width = 256;
constexpr int test_screen_height = 256;

// Each drawing test starts from a cleared frame with the game's fixed state: a 2-D pixel
// projection (origin top left, y down), back-face culling on, everything else off.
class GlTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // The drawn colour at (x, y) in 2-D coordinates (origin top left).
    static Rgba pixel(int x, int y);
    // Writes the current frame into a PNG file so a person can look at it.
    static void save_screenshot(const std::string& path);
    // The texels of the bound 2-D texture's level 0, tightly packed.
    static std::vector<uint8_t> bound_texels(GLenum format, int channels);
};
