/*
 * Checks the SHA-1 functions against fixed known digests and against the system's sha1sum command,
 * and checks that feeding sha1_update in pieces gives the same digest as sha1_hex in one call. The
 * last test sets the context's low count word by hand to reach the carry.
 */
#include "online/sha1.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {
// Writes each of the 20 bytes as two lowercase hex digits, high half first, so byte 0xa9 becomes
// "a9" and the digest a 40-character string.
std::string hex(const uint8_t digest[20]) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (int i = 0; i < 20; ++i) {
        out.push_back(digits[digest[i] >> 4]);
        out.push_back(digits[digest[i] & 15]);
    }
    return out;
}

// The digest of `data` fed in the given piece lengths (the rest in one final piece).
std::string digest_in_pieces(const std::string& data, const std::vector<size_t>& pieces) {
    Sha1Context c;
    sha1_init(c);
    size_t at = 0;
    for (size_t n : pieces) {
        // Clamps each piece to what is left, so piece lists that add up to more than the data
        // still read only inside it.
        n = std::min(n, data.size() - at);
        sha1_update(c, data.data() + at, n);
        at += n;
    }
    sha1_update(c, data.data() + at, data.size() - at);
    uint8_t d[20];
    sha1_final(c, d);
    return hex(d);
}

// What the system's sha1sum says of `data`.
std::string sha1sum(const std::string& data) {
    std::string path = ::testing::TempDir() + "sha1_input_" + std::to_string(::getpid());
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(data.data(), 1, data.size(), f);
    std::fclose(f);
    std::string out;
    // If popen fails, out stays empty and the empty string returned fails the comparison.
    if (FILE* p = ::popen(("sha1sum < '" + path + "'").c_str(), "r")) {
        char buf[128];
        while (std::fgets(buf, sizeof buf, p))
            out += buf;
        ::pclose(p);
    }
    std::remove(path.c_str());
    // sha1sum prints the 40 hex digits before the name of its input; only the digits are kept.
    return out.substr(0, 40);
}
} // namespace

TEST(Sha1, StandardMessages) {
    struct Case {
        std::string message;
        const char* digest;
    };
    const Case cases[] = {
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"The quick brown fox jumps over the lazy dog", "2fd4e1c67a2d28fced849ee1bb76e7391b93eb12"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sha1_hex(c.message), c.digest) << c.message.substr(0, 60);
}

TEST(Sha1, BlockBoundaryLengthsMatchSha1sum) {
    // 55, 56 and 64 bytes are where the padding needs one block or two.
    for (size_t n : {55u, 56u, 63u, 64u, 65u, 119u, 120u, 128u}) {
        std::string message(n, 'k');
        for (size_t i = 0; i < n; ++i)
            message[i] = static_cast<char>('a' + i % 26);
        EXPECT_EQ(sha1_hex(message), sha1sum(message)) << n << " bytes";
    }
}

TEST(Sha1, EveryLengthUpTo300InRandomPiecesMatchesSha1sum) {
    // A fixed seed gives the same bytes and the same piece lengths on every run, so a failure
    // repeats.
    std::mt19937 random(20111216);
    std::string all(300, '\0');
    for (char& c : all)
        c = static_cast<char>(random());
    // Every length from empty to several blocks, fed in random pieces (empty ones too).
    for (size_t n = 0; n <= 300; ++n) {
        std::string data = all.substr(0, n);
        std::vector<size_t> pieces;
        for (size_t left = n; left > 0;) {
            // random() % 70 can be 0, so empty pieces are fed between the others.
            size_t piece = std::min<size_t>(left, random() % 70);
            pieces.push_back(piece);
            left -= piece;
        }
        std::string whole = sha1_hex(data);
        EXPECT_EQ(digest_in_pieces(data, pieces), whole) << n << " bytes";
        EXPECT_EQ(whole, sha1sum(data)) << n << " bytes";
    }
}

TEST(Sha1, CountCarriesIntoTheHighWord) {
    // A context that has seen 2^32 - 8 bytes: the next update crosses into the high word.
    Sha1Context c;
    sha1_init(c);
    // 0xFFFFFFF8 plus 8 is 2^32, so the low word wraps to 0 and carries 1 into count[1]; this
    // holds when the low word grows by one per byte.
    c.count[0] = 0xFFFFFFF8u;
    const char eight[8] = {};
    sha1_update(c, eight, 8);
    EXPECT_EQ(c.count[0], 0u);
    EXPECT_EQ(c.count[1], 1u);
}
