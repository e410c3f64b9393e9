/*
 * Checks the parts that save a screenshot: choosing the folder from a pictures folder and a home
 * folder, naming files by the time with a counter for repeats, making nested folders, and writing
 * a PNG file. screenshot_folder and screenshot_file_name are given their inputs directly;
 * make_folders and write_png_file work inside a temporary folder made fresh for each test. The
 * last test checks that a save either replaces the older file with a finished picture or leaves it
 * untouched.
 */
#include "platform/screenshot.h"
#include "platform/screenshot_file.h"
#include "support/temp_dir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <stdexcept>

namespace {

TEST(ScreenshotFile, TheFolderComesFromTheEnvironment) {
    struct Case {
        const char *pictures, *home, *folder;
    };
    // An absolute pictures folder wins; an unset, empty or relative one falls back to Pictures
    // under home, and with no usable home the result is an empty string.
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
    // tm_year counts from 1900 and tm_mon from zero, so month 0 appears as 01 in the name.
    std::tm time{};
    time.tm_year = 2026 - 1900;
    time.tm_mon = 0;
    time.tm_mday = 2;
    time.tm_hour = 3;
    time.tm_min = 4;
    time.tm_sec = 5;
    EXPECT_EQ(screenshot_file_name(time), "karvelon-20260102-030405.png");
    // A counter of n adds "-(n+1)" before the extension, so the first clash is named -2 and the
    // plain name counts as the first.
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
        // A path under a regular file cannot become a folder; the error must name the file that
        // blocks it.
        make_folders(dir.file("x/file/inside"));
        ADD_FAILURE() << "made a folder under a file";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("x/file"), std::string::npos) << e.what();
    }
}

} // namespace

// A picture is written whole or not at all: it replaces an older file of the same name,
// and a picture that cannot be saved leaves the older file as it was and nothing beside it.
TEST(ScreenshotFile, APictureReplacesAnOlderOneWholeOrNotAtAll) {
    TempDir dir;
    const std::string path = dir.file("shot.png");
    std::ofstream(path) << "an older picture";
    // Two by two pixels of three channels each: red, green, blue, then a grey.
    const uint8_t pixels[2 * 2 * 3] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 9, 9};
    write_png_file(path, 2, 2, 3, pixels);
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The PNG signature must open the file and the IEND chunk type must sit 8 bytes from the end,
    // before its 4-byte CRC, so the picture was written through to its last chunk.
    EXPECT_EQ(bytes.substr(0, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_EQ(bytes.substr(bytes.size() - 8, 4), "IEND");

    // The first write replaced the file, so the older text is put back before the two failures
    // below.
    std::ofstream(path) << "an older picture";
    EXPECT_THROW(write_png_file(path, 2, 2, 2, pixels), std::runtime_error); // no such layout
    try {
        write_png_file(dir.file("missing/shot.png"), 2, 2, 3, pixels);
        FAIL() << "a picture was saved into a missing folder";
    } catch (const std::runtime_error& error) {
        // The message is "Unable to save", the path, and the system's reason why the file could
        // not be opened.
        EXPECT_EQ(std::string(error.what()),
                  "Unable to save " + dir.file("missing/shot.png") + ": No such file or directory");
    }
    std::ifstream again(path);
    EXPECT_EQ(
        std::string((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>()),
        "an older picture");
    // Exactly one entry remains, so neither failed save left a partial or temporary file beside
    // the older one.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1);
}
