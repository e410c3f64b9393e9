#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A decoded picture: 8 bits per sample, rows from the top down, no padding between rows.
struct Image {
    int width = 0;
    int height = 0;
    int channels = 0; // 1 grey, 3 RGB, 4 RGBA
    std::vector<uint8_t> pixels;
};

// Decodes the PNG asset `name` from the pack into `out`. Grey, RGB and RGBA pictures are
// accepted; 16-bit samples are cut to 8 bits and 1, 2 and 4-bit grey is spread to 8 bits.
// Raises "not a PNG: <name>", "invalid color type: <name>", "Partial PNG" when the asset
// ends early or is too short to hold the size its header claims, and
// "Damaged PNG <name>: <reason>" for data the PNG library rejects.
void load_image(Image& out, const char* name);
