#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Reading the built pack the way the game does, for the asset tests.

// Opens the built pack (once per process) into the global pack state.
void open_built_pack();
bool pack_has(const std::string& name);
std::string pack_bytes(const std::string& name);

struct DecodedPng {
    int width = 0;
    int height = 0;
    int bit_depth = 0;
    int colour_type = -1;
    int channels = 0;
    std::vector<uint8_t> pixels; // channels bytes per pixel, rows from the top
};
// Decodes PNG bytes without any transformation; throws on a broken file.
DecodedPng decode_png(const std::string& bytes);

bool power_of_two(int n);
