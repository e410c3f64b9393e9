#include "game_run.h"
#include "support/files.h"
#include "support/pack_file.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>

namespace {

const std::string banner = "Karvelon (version 2011-12-16)\n";
const std::string shader_warning = "WARNING: OpenGL 2.0 not found - shaders not available!\n";

// Every asset of a pack file, in index order.
std::vector<std::pair<std::string, std::string>> pack_assets(const std::string& path) {
    const std::string bytes = read_file(path);
    std::istringstream index(bytes);
    std::vector<std::pair<std::string, std::string>> assets;
    std::string name;
    size_t offset = 0, size = 0;
    while (index >> name && name != "END" && index >> offset >> size)
        assets.emplace_back(name, bytes.substr(offset, size));
    return assets;
}

std::string last_line(const std::string& text) {
    std::string body = text.substr(0, text.empty() ? 0 : text.size() - 1);
    return text.substr(body.rfind('\n') == std::string::npos ? 0 : body.rfind('\n') + 1);
}

// Escape and q on the menu, its Quit button and the window's close button all end the
// game with status 0 and save the settings; the menu drawn before looks the same in every
// run, whatever the real time.
TEST(StartUp, AnnouncesItselfAndEveryWayOutOfTheMenuSavesTheSettings) {
    struct Way {
        const char* what;
        std::string script;
    };
    const Way ways[] = {
        {"Escape", Script().key(2, "Escape")},
        {"q", Script().key(2, "Q")},
        {"Quit button", Script().click(2, Control::menu_quit)},
        {"close", Script().close(2)},
    };
    std::vector<Picture> menus;
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        GameRun game;
        ChildResult run = game.run(std::string("1 screenshot ") + game.file("menu.png") + "\n" +
                                   way.script + "4 screenshot " + game.file("late.png") + "\n");
        ASSERT_EQ(run.exit_status, 0) << run.err;
        EXPECT_EQ(run.out.substr(0, banner.size()), banner);
        EXPECT_NE(run.out.find("\ninit_gl()\n"), std::string::npos);
        EXPECT_NE(run.err.find(shader_warning), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("ERROR"), std::string::npos) << run.err;
        EXPECT_EQ(game.saved_setting("music"), "yes");
        EXPECT_FALSE(std::filesystem::exists(game.file("late.png"))) << "the game ran on";
        menus.push_back(read_png(game.file("menu.png")));
    }
    for (size_t i = 1; i < menus.size(); ++i)
        EXPECT_EQ(differing_pixels(menus[0], menus[i], {0, 0, 1024, 768}), 0) << ways[i].what;
}

// What the game cannot start without ends it with one "ERROR: " line and status 1,
// without touching the settings.
TEST(StartUp, MissingDataEndsWithTheErrorAndStatusOne) {
    GameRun game;
    const std::string built = game.data;
    const std::string no_font = game.file("no_font"), no_pack = game.file("no_pack"),
                      no_lathe = game.file("no_lathe"), cut_short = game.file("cut_short"),
                      empty = game.file("empty");
    for (const std::string& dir : {no_font, no_pack, no_lathe, cut_short, empty})
        std::filesystem::create_directory(dir);
    std::filesystem::create_symlink(built + "/Karvelon.dat", no_font + "/Karvelon.dat");
    for (const std::string& dir : {no_pack, no_lathe, cut_short, empty})
        std::filesystem::create_symlink(built + "/Vera.ttf", dir + "/Vera.ttf");
    auto assets = pack_assets(built + "/Karvelon.dat");
    const size_t before = assets.size();
    std::erase_if(assets, [](const auto& asset) { return asset.first == "trelk.obj"; });
    ASSERT_EQ(assets.size(), before - 1);
    write_file(no_lathe + "/Karvelon.dat", pack_file_bytes(assets));

    // A download that stopped in the middle of the room, the first model the game reads
    // (the room last in the pack, so that everything read before it is whole).
    auto room_last = pack_assets(built + "/Karvelon.dat");
    std::stable_partition(room_last.begin(), room_last.end(),
                          [](const auto& asset) { return asset.first != "room.obj"; });
    ASSERT_EQ(room_last.back().first, "room.obj");
    const std::string whole = pack_file_bytes(room_last);
    const size_t room_start = whole.size() - room_last.back().second.size();
    write_file(cut_short + "/Karvelon.dat", whole.substr(0, room_start + 100));
    write_file(empty + "/Karvelon.dat", "");

    struct Case {
        std::string data, error;
    };
    const Case cases[] = {
        {no_font, "ERROR: Unable to load " + no_font + "/Vera.ttf\n"},
        {no_pack, "ERROR: Unable to open: " + no_pack + "/Karvelon.dat\n"},
        {no_lathe, "ERROR: Unable to find trelk.obj\n"},
        {cut_short, "ERROR: Unable to read from pack file " + cut_short +
                        "/Karvelon.dat: room.obj " + "needs bytes " + std::to_string(room_start) +
                        " to " + std::to_string(whole.size()) + ", but the file ends at byte " +
                        std::to_string(room_start + 100) + " (the pack is cut short)\n"},
        {empty, "ERROR: The pack file " + empty + "/Karvelon.dat holds no index (it is empty)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        game.data = c.data;
        ChildResult run = game.run("30 close\n");
        EXPECT_EQ(run.exit_status, 1);
        EXPECT_EQ(run.out.substr(0, banner.size()), banner);
        EXPECT_EQ(last_line(run.err), c.error) << run.err;
        EXPECT_EQ(lines_starting(run.err, "ERROR").size(), 1u) << run.err;
        EXPECT_FALSE(std::filesystem::exists(game.settings_file()));
    }
}

// The first menu frame shows the lathe without waiting for the room and the sounds of
// play: they load on the menu's next frames, and a game started before they are done
// (Start at frame 2) still has them from its first screen on.
TEST(StartUp, TheRoomAndTheSoundsOfPlayLoadAfterTheFirstMenuFrame) {
    const char* later[] = {"loaded room.obj",
                           "loading motor.ogg",
                           "loading cutting.ogg",
                           "loading lightsaberhit.ogg",
                           "loading lightsaberalways.ogg",
                           "loading sanding.ogg"};
    GameRun game;
    ChildResult first = game.run("1 close\n");
    ASSERT_EQ(first.exit_status, 0) << first.err;
    EXPECT_NE(first.out.find("loaded trelk.obj"), std::string::npos) << first.out;
    for (const char* text : later)
        EXPECT_EQ(first.out.find(text), std::string::npos) << text;

    // Start at frame 2 lands on the mission screen, where the game closes.
    for (const std::string script : {"20 close\n", "2 down left 866 508\n3 up left 866 508\n"
                                                   "6 close\n"}) {
        SCOPED_TRACE(script);
        ChildResult run = game.run(script);
        ASSERT_EQ(run.exit_status, 0) << run.err;
        EXPECT_EQ(run.err.find("ERROR"), std::string::npos) << run.err;
        size_t at = run.out.find("loaded support.obj");
        for (const char* text : later) {
            const size_t next = run.out.find(text);
            EXPECT_NE(next, std::string::npos) << text;
            EXPECT_GT(next, at) << text << " loads in its order, after the menu's models";
            at = next;
        }
    }
}

// A room missing from the pack still ends the game with its error, once the menu is up.
TEST(StartUp, AMissingRoomEndsTheGameFromTheMenu) {
    GameRun game;
    const std::string dir = game.file("no_room");
    std::filesystem::create_directory(dir);
    std::filesystem::create_symlink(game.data + "/Vera.ttf", dir + "/Vera.ttf");
    auto assets = pack_assets(game.data + "/Karvelon.dat");
    std::erase_if(assets, [](const auto& asset) { return asset.first == "room.obj"; });
    write_file(dir + "/Karvelon.dat", pack_file_bytes(assets));
    game.data = dir;
    ChildResult run = game.run("30 close\n");
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(last_line(run.err), "ERROR: Unable to find room.obj\n") << run.err;
    EXPECT_FALSE(std::filesystem::exists(game.settings_file()));
}

} // namespace
