#pragma once

#include <cstdint>
#include <string>

// Writes 8-bit pixels (1 grey, 3 RGB or 4 RGBA channels, rows top down, tightly packed)
// as a PNG file. Raises "Unable to save <path>" with the reason.
void write_png_file(const std::string& path, int width, int height, int channels,
                    const uint8_t* pixels);

// Reads back the frame being drawn (the back buffer, screen_width x screen_height) and
// saves it as an RGB PNG file.
void save_screenshot(const std::string& path);
