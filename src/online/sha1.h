#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// SHA-1 message digest (FIPS 180-1), fed in pieces of any length.
struct Sha1Context {
    uint32_t count[2]; // bytes hashed so far: low, high
    uint32_t state[5];
    uint8_t block[64];
};

void sha1_init(Sha1Context& context);
void sha1_update(Sha1Context& context, const void* data, size_t length);
void sha1_final(Sha1Context& context, uint8_t digest[20]);

// The digest of a whole text as 40 lower-case hexadecimal digits.
std::string sha1_hex(const std::string& text);
