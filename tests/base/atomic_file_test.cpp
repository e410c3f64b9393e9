#include "base/atomic_file.h"
#include "support/files.h"
#include "support/temp_dir.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <vector>

namespace fs = std::filesystem;

namespace {
// Every write of the process past `bytes` fails as on a full disk (the signal it would
// raise ignored), for as long as the object lives. Holds for root too.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &before_);
        rlimit limited = before_;
        limited.rlim_cur = bytes;
        handler_ = std::signal(SIGXFSZ, SIG_IGN);
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &before_);
        std::signal(SIGXFSZ, handler_);
    }

  private:
    rlimit before_{};
    void (*handler_)(int) = nullptr;
};
} // namespace

TEST(AtomicFile, WritesANewFileAndReplacesAnOldOneWhole) {
    TempDir dir;
    const std::string path = dir.file("game.kvr");
    const std::string first("first\0bytes", 11);
    std::string error;
    ASSERT_TRUE(write_file_atomically(path, first, error)) << error;
    EXPECT_EQ(read_file(path), first);
    const std::vector<uint8_t> second = {0, 1, 2, 255};
    ASSERT_TRUE(write_file_atomically(path, second, error)) << error;
    EXPECT_EQ(read_file(path), std::string("\0\1\2\xff", 4));
    ASSERT_EQ(write_file_atomically(path, ""), 0);
    EXPECT_EQ(read_file(path), "");
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"game.kvr"});
}

// Whatever step fails, the old file keeps its bytes and no temporary file is left.
TEST(AtomicFile, AFailedWriteKeepsTheOldFileAndLeavesNoTemporaryFile) {
    TempDir dir;
    const std::string path = dir.file("settings");
    write_file(path, "old\n");
    {
        // The disk fills up half way through the write.
        FileSizeLimit full(1024);
        EXPECT_EQ(write_file_atomically(path, std::string(8192, 'x')), EFBIG);
    }
    EXPECT_EQ(read_file(path), "old\n");
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"settings"});

    // The rename fails: a folder stands where the file goes.
    fs::create_directory(dir.file("folder"));
    write_file(dir.file("folder/inside"), "kept");
    std::string error;
    EXPECT_FALSE(write_file_atomically(dir.file("folder"), "new", error));
    EXPECT_EQ(error, dir.file("folder") + ": " + std::strerror(EISDIR));
    EXPECT_EQ(read_file(dir.file("folder/inside")), "kept");
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"folder", "settings"}));

    // The folder is missing: the reason names the file.
    EXPECT_FALSE(write_file_atomically(dir.file("missing/game.kvr"), "new", error));
    EXPECT_EQ(error, dir.file("missing/game.kvr") + ": " + std::strerror(ENOENT));

    // A folder in the way of the temporary file, which cannot be taken away.
    fs::create_directory(dir.file("settings.partial"));
    write_file(dir.file("settings.partial/occupied"), "");
    EXPECT_EQ(write_file_atomically(path, "new"), EEXIST);
    EXPECT_EQ(read_file(path), "old\n");
}

TEST(AtomicFile, ATemporaryFileLeftBehindIsReplacedNotWrittenThrough) {
    TempDir dir;
    write_file(dir.file("precious"), "mine\n");
    fs::create_symlink(dir.file("precious"), dir.file("game.kvr.partial"));
    std::string error;
    ASSERT_TRUE(write_file_atomically(dir.file("game.kvr"), "replay", error)) << error;
    EXPECT_EQ(read_file(dir.file("game.kvr")), "replay");
    EXPECT_EQ(read_file(dir.file("precious")), "mine\n");
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"game.kvr", "precious"}));
}
