/*
 * Exercises the pack reader against real files in the test's temporary folder. Each test writes an
 * index of name, offset and size lines, padded out to where the asset bytes start, and loads it
 * with load_pack_index into the global pack state. It then opens entries by name and reads, seeks
 * and tells within them. The cases pin down how index lines are split and where the index stops,
 * that reads and seeks stay inside an entry, and the exact wording of every error. The fixture
 * resets the global state and deletes the file after each test, so no index carries over.
 */
#include "resources/pack.h"
#include "support/test_time.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
class PackTest : public ::testing::Test {
  protected:
    // Suffixing the process id keeps test processes that share one temporary folder from writing
    // over each other's pack.
    std::string path = ::testing::TempDir() + "pack_test_" + std::to_string(::getpid()) + ".dat";

    void TearDown() override {
        // The loaded index lives in the global pack, so it is replaced with a fresh state here;
        // otherwise names from one test would still resolve in the next.
        pack = PackState();
        std::remove(path.c_str());
    }

    void write(const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

    // A pack whose index is `index` (lines in that order) followed by `data` at `data_offset`.
    void write_pack(const std::string& index, const std::string& data, size_t data_offset) {
        // Pads with NUL bytes from the end of the index up to data_offset, so the asset bytes land
        // exactly at the offsets the index names. For example, a 35-byte index with offset 100
        // gets 65 NULs before the data.
        std::string bytes = index;
        ASSERT_LE(bytes.size(), data_offset);
        bytes.resize(data_offset, '\0');
        write(bytes + data);
    }

    std::string read_all(const std::string& name) {
        // Reads the whole entry in one call and expects the full size back, so a short or clamped
        // read shows up as a failure here.
        PackEntry e = pack_open(name);
        std::string out(e.size, '\0');
        EXPECT_EQ(pack_read(e, out.data(), e.size), e.size);
        return out;
    }
};

// Lists the names in the global index in the order its container iterates them; the parsing cases
// compare against this list.
std::vector<std::string> index_names() {
    std::vector<std::string> names;
    for (const auto& [name, location] : pack.pack_index)
        names.push_back(name);
    return names;
}
} // namespace

TEST_F(PackTest, ReadsEveryEntryByName) {
    // The index ends well before byte 100; "a.png" takes bytes 100 to 103 and "room.obj" the next
    // five, 103 to 108.
    write_pack("a.png 100 3\nroom.obj 103 5\nEND\n", "abcHELLO", 100);
    load_pack_index(path);
    EXPECT_EQ(read_all("a.png"), "abc");
    EXPECT_EQ(read_all("room.obj"), "HELLO");
}

TEST_F(PackTest, IndexParsingRules) {
    using namespace std::string_view_literals;
    struct Case {
        const char* what;
        std::string index;
        std::vector<std::string> names;
    };
    // Each case writes only an index and checks which names it yields. Any whitespace separates
    // fields, and tokens past the third are ignored. END ends the index only as a whole word, even
    // when blanks, CR or more text follow it. A final line without a line feed is dropped. A line
    // whose offset or size is not an unsigned 32-bit decimal is dropped: 4294967295 still fits,
    // 4294967296 does not. The NUL case uses a string_view literal so its NUL bytes stay in the
    // index.
    const Case cases[] = {
        {"tabs, extra spaces, trailing tokens",
         "x \t10  1 extra words\n\ty 11 1\nEND\n",
         {"x", "y"}},
        {"END with trailing blanks", "x 10 1\nEND   \t\ny 11 1\n", {"x"}},
        {"END with CR LF", "x 10 1\r\nEND\r\ny 11 1\r\n", {"x"}},
        {"END followed by more on its line", "x 10 1\nEND of index y 11 1\nz 12 1\n", {"x"}},
        {"a longer word that begins with END is a name", "ENDING 10 1\nEND\n", {"ENDING"}},
        {"no END: complete lines before the end load", "x 10 1\ny 11 1\nz 12", {"x", "y"}},
        {"blank and short lines are skipped", "\nx 10 1\nlonely\n  \ny 11 1\nEND\n", {"x", "y"}},
        {"numbers that are no unsigned 32-bit decimals name no asset",
         "past4g 4294967296 4\nnegative -1 4\nword abc 4\nhuge 1 99999999999999999999999\n"
         "max 4294967295 4294967295\nok 100 4\nEND\n",
         {"max", "ok"}},
        {"a name holding a NUL byte names no asset",
         std::string("a\x1f|\0\0 30 5\nb\0 31 1\nb 35 3\nEND\n"sv),
         {"b"}},
    };
    // The same path is rewritten and load_pack_index called again for each case, and each expects
    // only its own names, so a load must replace the previous index rather than add to it.
    for (const Case& c : cases) {
        write(c.index);
        load_pack_index(path);
        EXPECT_EQ(index_names(), c.names) << c.what;
    }
}

TEST_F(PackTest, FirstLineForANameWins) {
    // Two lines give the same name; reading back "AB" from offset 200 rather than "xyz" from 202
    // shows the earlier line is kept.
    write_pack("twice 200 2\ntwice 202 3\nEND\n", "ABxyz", 200);
    load_pack_index(path);
    EXPECT_EQ(read_all("twice"), "AB");
}

TEST_F(PackTest, LinesLongerThanOneReadChunk) {
    // Names and lines far longer than the 256-byte chunks the index is read in.
    std::string long_name(700, 'n');
    // The 700-byte name and the 300 blanks before the trailing token each span several read
    // chunks. The entries before and after them check that parsing resumes at the right line
    // boundaries.
    std::string index = "first 4000 1\n" + long_name + " 4001 2" + std::string(300, ' ') +
                        "trailing\nlast 4003 1\nEND\n";
    write_pack(index, "FLOL", 4000);
    load_pack_index(path);
    EXPECT_EQ(read_all("first"), "F");
    EXPECT_EQ(read_all(long_name), "LO");
    EXPECT_EQ(read_all("last"), "L");
}

TEST_F(PackTest, MissingPackAndMissingName) {
    // A missing file must raise runtime_error naming the path; reaching FAIL means nothing was
    // thrown.
    try {
        load_pack_index(path + ".absent");
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "Unable to open: " + path + ".absent");
    }
    write("x 10 1\nEND\n");
    load_pack_index(path);
    try {
        // The index loaded but lacks this name, so pack_open throws with the name in the message.
        pack_open("wood.png");
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Unable to find wood.png");
    }
}

TEST_F(PackTest, ReadsAreClampedToTheEntry) {
    write_pack("e 100 10\nEND\n", "0123456789after", 100);
    load_pack_index(path);
    PackEntry e = pack_open("e");
    char buf[32] = {};
    // Asking for 4 of 10 bytes returns 4 and moves the position to 4.
    EXPECT_EQ(pack_read(e, buf, 4), 4u);
    EXPECT_EQ(std::string(buf, 4), "0123");
    EXPECT_EQ(pack_tell(e), 4u);
    EXPECT_EQ(pack_read(e, buf, 100), 6u); // only what is left, never the next asset
    EXPECT_EQ(std::string(buf, 6), "456789");
    // At the end of the entry a read returns 0 rather than throwing.
    EXPECT_EQ(pack_read(e, buf, 100), 0u);
    EXPECT_EQ(pack_tell(e), 10u);
}

TEST_F(PackTest, SeeksAreClampedToTheSize) {
    write_pack("e 100 10\nEND\n", "0123456789", 100);
    load_pack_index(path);
    PackEntry e = pack_open("e");
    // From position 7 of a 10-byte entry only 3 bytes remain, so a 4-byte read yields 3.
    pack_seek(e, 7);
    char buf[4];
    EXPECT_EQ(pack_read(e, buf, 4), 3u);
    EXPECT_EQ(std::string(buf, 3), "789");
    // A seek past the end is held at the size, 10, so the next read returns 0; seeking back to 0
    // then reads from the start again.
    pack_seek(e, 1000);
    EXPECT_EQ(pack_tell(e), 10u);
    EXPECT_EQ(pack_read(e, buf, 4), 0u);
    pack_seek(e, 0);
    EXPECT_EQ(pack_read(e, buf, 2), 2u);
    EXPECT_EQ(std::string(buf, 2), "01");
}

TEST_F(PackTest, TwoEntriesReadAlternately) {
    write_pack("a 100 6\nb 106 6\nEND\n", "aaaAAAbbbBBB", 100);
    load_pack_index(path);
    // Each PackEntry keeps its own position, so interleaved reads of a and b must not disturb each
    // other; a shared position would mix their bytes.
    PackEntry a = pack_open("a"), b = pack_open("b");
    std::string got;
    char buf[3];
    for (int i = 0; i < 2; ++i) {
        pack_read(a, buf, 3);
        got.append(buf, 3);
        pack_read(b, buf, 3);
        got.append(buf, 3);
    }
    EXPECT_EQ(got, "aaabbbAAABBB");
}

TEST_F(PackTest, APackCutShortNamesThePackTheAssetAndWhereTheFileEnds) {
    // The file holds 120 bytes: "short" is cut off after 20 of its 50, "beyond" lies
    // wholly past the end.
    write_pack("short 100 50\nbeyond 4000000000 10\nEND\n", "only twenty bytes...", 100);
    // The index itself loads; the cut only shows once a read needs the missing bytes.
    load_pack_index(path);
    const std::string prefix = "Unable to read from pack file " + path + ": ";
    struct Case {
        const char* name;
        uint32_t seek;
        std::string error;
    };
    // Seeking 30 into "short" still reports the entry's whole range, 100 to 150, not just the part
    // being read. "beyond" starts past byte 120 altogether.
    const Case cases[] = {
        {"short", 0,
         "short needs bytes 100 to 150, but the file ends at byte 120 (the pack is cut short)"},
        {"short", 30,
         "short needs bytes 100 to 150, but the file ends at byte 120 (the pack is cut short)"},
        {"beyond", 0,
         "beyond needs bytes 4000000000 to 4000000010, but the file ends at byte 120 (the pack is "
         "cut short)"},
    };
    for (const Case& c : cases) {
        PackEntry e = pack_open(c.name);
        pack_seek(e, c.seek);
        char buf[64];
        try {
            pack_read(e, buf, sizeof buf);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const std::runtime_error& err) {
            EXPECT_EQ(err.what(), prefix + c.error) << c.name;
        }
    }
}

TEST_F(PackTest, AReadErrorNamesALongAssetWhole) {
    // Longer than any one formatted line: the message still ends with what happened.
    const std::string name(1500, 'n');
    // The 1500-character name makes the message longer than any fixed line. The data holds 5 bytes
    // from 1600, so the file ends at 1605 while the entry needs bytes up to 1650.
    write_pack(name + " 1600 50\nEND\n", "short", 1600);
    load_pack_index(path);
    PackEntry e = pack_open(name);
    char buf[64];
    try {
        pack_read(e, buf, sizeof buf);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& err) {
        EXPECT_EQ(err.what(), "Unable to read from pack file " + path + ": " + name +
                                  " needs bytes 1600 to 1650, but the file ends at byte 1605 "
                                  "(the pack is cut short)");
    }
}

TEST_F(PackTest, APackWithoutAnIndexSaysSo) {
    struct Case {
        const char* what;
        std::string bytes;
        std::string error;
    };
    // Only a zero-byte file gets the "(it is empty)" tail. A lone END, a line with too few fields,
    // and 5000 bytes without a line feed all count as no index.
    const Case cases[] = {
        {"an empty file", "", "The pack file " + path + " holds no index (it is empty)"},
        {"only the END line", "END\nbytes", "The pack file " + path + " holds no index"},
        {"no whole line", "room.obj 100", "The pack file " + path + " holds no index"},
        {"junk", std::string(5000, '\x9c'), "The pack file " + path + " holds no index"},
    };
    for (const Case& c : cases) {
        write(c.bytes);
        try {
            load_pack_index(path);
            ADD_FAILURE() << c.what << ": no error";
        } catch (const std::runtime_error& err) {
            EXPECT_EQ(err.what(), c.error) << c.what;
        }
    }
}

TEST_F(PackTest, OnlyARegularFileIsAPack) {
    // A folder, or a FIFO that would hold the start for ever waiting for a writer.
    const std::string folder = path + ".d", fifo = path + ".fifo";
    // Both the folder and the FIFO must be rejected before any read, since opening a FIFO with no
    // writer blocks.
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& where : {folder, fifo}) {
        // A hang fails here instead of holding the test run.
        ::alarm(unsigned(scaled(std::chrono::seconds(20)).count() / 1000));
        // If load_pack_index blocks, the pending alarm ends the process, turning a hang into a
        // failed run; alarm(0) afterwards disarms it before the next case.
        try {
            load_pack_index(where);
            ADD_FAILURE() << where << ": no error";
        } catch (const std::runtime_error& err) {
            EXPECT_EQ(err.what(), "Unable to open: " + where + ": not a regular file");
        }
        ::alarm(0);
    }
    ::rmdir(folder.c_str());
    std::remove(fifo.c_str());
}

TEST_F(PackTest, OffsetAndSizeWrappingPast4GiBFailsInsteadOfReadingTheStart) {
    // offset + size overflows 32 bits; the read must not wrap around to byte 0.
    write_pack("wrap 4294967290 100\nEND\n", "data", 100);
    load_pack_index(path);
    PackEntry e = pack_open("wrap");
    // Offset 4294967290 plus a seek of 50 is 4294967340, which wraps in 32 bits to 44, a byte
    // inside this small file. The read must throw rather than deliver the index bytes found there.
    pack_seek(e, 50);
    char buf[8];
    EXPECT_THROW(pack_read(e, buf, sizeof buf), std::runtime_error);
}

TEST_F(PackTest, BinaryJunkLoadsWithoutHarm) {
    // Whatever the index holds, loading it and reading every name it yields either
    // delivers bytes of the file or raises the read error.
    std::string junk;
    // A fixed seed makes the junk the same on every run, so a failure reproduces.
    uint32_t x = 12345;
    for (int i = 0; i < 20000; ++i) {
        x = x * 1103515245 + 12345;
        char c = static_cast<char>(x >> 16);
        // Plenty of line feeds, blanks and digits among the junk, and NUL bytes.
        const char some[] = "\n \t0123456789\0";
        // When (x >> 8) % 3 is nonzero, about two times in three, the raw byte c is taken.
        // Otherwise one of the 15 bytes of some is taken; that count includes the written \0 and
        // the terminating NUL, so NUL comes up twice as often as each other choice.
        junk.push_back((x >> 8) % 3 ? c : some[(x >> 12) % sizeof some]);
    }
    write(junk);
    // Loading must not throw even on junk, and must still find at least one line that parses as an
    // entry.
    ASSERT_NO_THROW(load_pack_index(path));
    EXPECT_FALSE(pack.pack_index.empty());
    for (const auto& [name, location] : pack.pack_index) {
        PackEntry e = pack_open(name);
        char buf[64];
        try {
            uint32_t n = pack_read(e, buf, sizeof buf);
            // A freshly opened entry reads from its offset, so the bytes it delivered end at
            // offset + n, which must lie inside the file that was written.
            EXPECT_LE(uint64_t(location.offset) + n, junk.size());
        } catch (const std::runtime_error& err) {
            // rfind with position 0 can only match at the start, so this checks that the message
            // begins with the read-error prefix and the entry's name.
            EXPECT_EQ(std::string(err.what())
                          .rfind("Unable to read from pack file " + path + ": " + name, 0),
                      0u)
                << err.what();
        }
    }
}
