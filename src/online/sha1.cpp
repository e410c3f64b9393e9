/*
 * Computes SHA-1 digests in pieces: sha1_init sets up the context, sha1_update buffers bytes in
 * the context's 64-byte block and compresses each full block, and sha1_final pads, appends the bit
 * length and writes the digest big-endian. The calls must come in that order on one context, and
 * sha1_hex runs all three over a string.
 */
#include "online/sha1.h"

#include <algorithm>
#include <cstring>

namespace {
// Callers pass only 1, 5 and 30, so neither shift reaches 32.
inline uint32_t rotl(uint32_t v, int n) {
    return (v << n) | (v >> (32 - n));
}

// Mixes one 64-byte block into the five state words: the block is read as 16 big-endian words,
// stretched to 80, then run through four groups of 20 rounds, each group with its own function and
// constant.
void compress(uint32_t state[5], const uint8_t block[64]) {
    uint32_t w[80];
    for (int i = 0; i < 16; ++i)
        w[i] = uint32_t(block[4 * i]) << 24 | uint32_t(block[4 * i + 1]) << 16 |
               uint32_t(block[4 * i + 2]) << 8 | uint32_t(block[4 * i + 3]);
    for (int i = 16; i < 80; ++i)
        w[i] = rotl(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
    for (int i = 0; i < 80; ++i) {
        uint32_t f, k;
        if (i < 20) {
            f = (b & c) | (~b & d);
            k = 0x5A827999;
        } else if (i < 40) {
            f = b ^ c ^ d;
            k = 0x6ED9EBA1;
        } else if (i < 60) {
            f = (b & c) | (b & d) | (c & d);
            k = 0x8F1BBCDC;
        } else {
            f = b ^ c ^ d;
            k = 0xCA62C1D6;
        }
        uint32_t t = rotl(a, 5) + f + e + k + w[i];
        e = d;
        d = c;
        c = rotl(b, 30);
        b = a;
        a = t;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
}
} // namespace

// count starts at zero and block is cleared; the five state words are SHA-1's fixed starting
// values.
void sha1_init(Sha1Context& context) {
    context.count[0] = context.count[1] = 0;
    context.state[0] = 0x67452301;
    context.state[1] = 0xEFCDAB89;
    context.state[2] = 0x98BADCFE;
    context.state[3] = 0x10325476;
    context.state[4] = 0xC3D2E1F0;
    std::memset(context.block, 0, sizeof context.block);
}

void sha1_update(Sha1Context& context, const void* data, size_t length) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    // How full the block is follows from the byte count alone, and the low word is enough for that
    // because 2^32 is a multiple of 64.
    size_t used = context.count[0] % 64;
    uint64_t total = (uint64_t(context.count[1]) << 32 | context.count[0]) + length;
    context.count[0] = static_cast<uint32_t>(total);
    context.count[1] = static_cast<uint32_t>(total >> 32);
    while (length > 0) {
        size_t take = std::min(length, 64 - used);
        std::memcpy(context.block + used, bytes, take);
        used += take;
        bytes += take;
        length -= take;
        if (used == 64) {
            compress(context.state, context.block);
            used = 0;
        }
    }
}

void sha1_final(Sha1Context& context, uint8_t digest[20]) {
    // The bit length is taken before padding, because the padding's own bytes also pass through
    // sha1_update and raise count.
    uint64_t bits = (uint64_t(context.count[1]) << 32 | context.count[0]) * 8;
    uint8_t length_bytes[8];
    for (int i = 0; i < 8; ++i)
        length_bytes[i] = static_cast<uint8_t>(bits >> (56 - 8 * i));
    // 0x80, then zeros up to 56 bytes into a block, then the bit length.
    static const uint8_t padding[64] = {0x80};
    size_t used = context.count[0] % 64;
    // Pads up to 56 bytes into a block: with 50 bytes used that is 6 bytes, and with 60 used it is
    // 60 bytes, ending 56 bytes into the next block. The 8 length bytes then complete that block
    // and trigger its compression.
    sha1_update(context, padding, used < 56 ? 56 - used : 120 - used);
    sha1_update(context, length_bytes, 8);
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 4; ++j)
            digest[4 * i + j] = static_cast<uint8_t>(context.state[i] >> (24 - 8 * j));
}

std::string sha1_hex(const std::string& text) {
    Sha1Context context;
    sha1_init(context);
    sha1_update(context, text.data(), text.size());
    uint8_t digest[20];
    sha1_final(context, digest);
    static const char hex[] = "0123456789abcdef";
    std::string out;
    for (uint8_t b : digest) {
        out.push_back(hex[b >> 4]);
        out.push_back(hex[b & 15]);
    }
    return out;
}
