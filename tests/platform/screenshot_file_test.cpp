#include "platform/screenshot_file.h"
#include "support/temp_dir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

TEST(ScreenshotFile, TheFolderComesFromTheEnvironment) {
    struct Case {
        const char *pictures, *home, *folder;
    };
    const Case cases[] = {
        {"/data/pics", "/home/ann", "/data/pics/Karvelon"},
        {nullptr, "/home/ann", "/home/ann/Pictures/Karvelon"},
        {"", "/home/ann", "/home/ann/Pictures/Karvelon"},
        {"pics", "/home/ann", "/home/ann/Pictures/Karvelon"}, // not absolute: not used
        {nullptr, nullptr, ""},
        {nullptr, "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(screenshot_folder(c.pictures, c.home), c.folder)
            << (c.pictures ? c.pictures : "(unset)") << " " << (c.home ? c.home : "(unset)");
}

TEST(ScreenshotFile, NamesCarryTheTimeAndNeverRepeat) {
    std::tm time{};
    time.tm_year = 2026 - 1900;
    time.tm_mon = 0;
    time.tm_mday = 2;
    time.tm_hour = 3;
    time.tm_min = 4;
    time.tm_sec = 5;
    EXPECT_EQ(screenshot_file_name(time), "karvelon-20260102-030405.png");
    EXPECT_EQ(screenshot_file_name(time, 1), "karvelon-20260102-030405-2.png");
    EXPECT_EQ(screenshot_file_name(time, 2), "karvelon-20260102-030405-3.png");
}

TEST(ScreenshotFile, FoldersAreMadeWithTheirParentsOrTheReasonIsGiven) {
    TempDir dir;
    make_folders(dir.file("a/b/c"));
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("a/b/c")));
    make_folders(dir.file("a/b/c")); // there already: fine
    std::filesystem::create_directory(dir.file("x"));
    { std::ofstream(dir.file("x/file")) << "x"; }
    try {
        make_folders(dir.file("x/file/inside"));
        ADD_FAILURE() << "made a folder under a file";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("x/file"), std::string::npos) << e.what();
    }
}

} // namespace
