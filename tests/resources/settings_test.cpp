/*
 * Drives the settings loader and saver through a private HOME folder made for each test.
 * load_settings reads the settings file there into the global flags and numbers, and save_settings
 * writes them back. apply_setting and apply_number_setting change one value and call the hooks in
 * settings_hooks. The tests pin down the line format, the tables that list every setting in file
 * order, the warnings on standard error, and how loading and saving treat anything at the path
 * that is not a regular file. Saving uses a temporary name beside the settings file, and several
 * tests check that a failed or odd save leaves the old file whole with nothing else behind.
 */
#include "resources/settings.h"
#include "support/files.h"
#include "support/test_time.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {
class SettingsTest : public ::testing::Test {
  protected:
    fs::path home;
    std::string saved_home;
    bool had_home = false;

    void SetUp() override {
        // HOME is saved so TearDown can put the environment back exactly, unsetting it if it was
        // absent.
        if (const char* h = std::getenv("HOME")) {
            had_home = true;
            saved_home = h;
        }
        home = fs::path(::testing::TempDir()) / ("settings_home_" + std::to_string(::getpid()));
        // A folder left by an earlier run with the same process id is removed first, so each test
        // starts empty.
        fs::remove_all(home);
        fs::create_directories(home);
        ::setenv("HOME", home.c_str(), 1);
        restore_defaults();
    }

    static void restore_defaults() {
        // These are the values the tests treat as defaults; every expectation that says the
        // defaults are kept refers to them.
        music_enabled = pause_on_focus_loss = show_hints = fullscreen_chosen = show_ghost = true;
        effects_volume = music_volume = 100;
        window_width = 1024;
        window_height = 768;
        levels_finished = 0;
        // Clears hooks installed by a test, such as the stop counter or the volume lambda, so they
        // never fire in a later test.
        settings_hooks = SettingsHooks{};
    }

    void TearDown() override {
        if (had_home)
            ::setenv("HOME", saved_home.c_str(), 1);
        else
            ::unsetenv("HOME");
        // Full owner permissions are put back on home before removing it, so remove_all can delete
        // a tree a test left restricted.
        fs::permissions(home, fs::perms::owner_all);
        fs::remove_all(home);
        restore_defaults();
    }

    // The settings file under HOME; settings_path is expected to give the same string.
    fs::path file() const { return home / ".trelk.cfg"; }

    void write(const std::string& text) { std::ofstream(file(), std::ios::binary) << text; }

    std::string read() const {
        std::ifstream in(file(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // Loads with music starting at `before`; returns the music flag afterwards.
    bool load_from(const std::string& text, bool before) {
        write(text);
        music_enabled = before;
        ::testing::internal::CaptureStdout();
        // load_settings prints its path to standard output; capturing it keeps that out of the
        // test log.
        load_settings();
        ::testing::internal::GetCapturedStdout();
        return music_enabled;
    }
};
} // namespace

TEST_F(SettingsTest, TablesHoldEveryRowInFileOrder) {
    struct Row {
        bool* value;
        const char *key, *label;
    };
    // Expected rows in the order save_settings writes them; the value pointers must be the very
    // globals the code reads and writes.
    const Row rows[] = {
        {&music_enabled, "music", "Music enabled"},
        {&pause_on_focus_loss, "pause_on_focus_loss", "Pause when the window loses focus"},
        {&show_hints, "hints", "Show hints"},
        {&fullscreen_chosen, "fullscreen", "Full screen (F11)"},
        {&show_ghost, "ghost", "Show the best run (G)"},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        EXPECT_EQ(setting_table[i].value, rows[i].value);
        EXPECT_STREQ(setting_table[i].key, rows[i].key);
        EXPECT_STREQ(setting_table[i].label, rows[i].label);
    }
    // Each table must end with a null value right after its last row, so a loop stopping at null
    // sees exactly these rows.
    EXPECT_EQ(setting_table[std::size(rows)].value, nullptr);
    const char* numbers[] = {"effects_volume", "music_volume", "window_width", "window_height",
                             "levels_finished"};
    for (size_t i = 0; i < std::size(numbers); ++i)
        EXPECT_STREQ(number_setting_table[i].key, numbers[i]);
    EXPECT_EQ(number_setting_table[std::size(numbers)].value, nullptr);
}

// The volumes read 0 to 100 in tens; anything else on their lines is ignored with a
// warning naming the line, and the value stays as it was.
TEST_F(SettingsTest, NumberLinesReadOnlyValuesOfTheirRange) {
    struct Case {
        std::string text;
        int32_t effects, music;
        bool warns;
    };
    // Valid volumes are 0 to 100 in steps of ten. 55, 110 and -10 warn, as do words, a trailing %,
    // and a value too large for 32 bits. The last case shows a bad line does not undo an earlier
    // good one: 30 stays.
    const Case cases[] = {
        {"effects_volume 50\nmusic_volume 0\n", 50, 0, false},
        {"effects_volume 100\nmusic_volume 10\n", 100, 10, false},
        {"music yes\n", 100, 100, false}, // a file of older days keeps the defaults
        {"effects_volume 110\n", 100, 100, true},
        {"effects_volume -10\n", 100, 100, true},
        {"effects_volume 55\n", 100, 100, true},
        {"music_volume loud\n", 100, 100, true},
        {"music_volume 50%\n", 100, 100, true},
        {"music_volume 99999999999999999999\n", 100, 100, true},
        {"music_volume 30\nmusic_volume x\n", 100, 30, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Each case starts from the defaults, so a value left by an earlier case cannot pass for
        // one that was read.
        restore_defaults();
        write(c.text);
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        load_settings();
        ::testing::internal::GetCapturedStdout();
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(effects_volume, c.effects);
        EXPECT_EQ(music_volume, c.music);
        // Compares whether a warning appeared with whether one was expected, so silent acceptance
        // and a needless warning both fail.
        EXPECT_EQ(err.find("WARNING: settings: ") != std::string::npos, c.warns) << err;
    }
    // Music off stays off whatever its volume.
    EXPECT_FALSE(load_from("music no\nmusic_volume 100\n", true));
}

TEST_F(SettingsTest, ChangingAVolumeAppliesBothAtOnce) {
    // Static so the captureless lambda can reach it; the hook receives both volumes on every
    // change.
    static int32_t applied[2];
    applied[0] = applied[1] = -1;
    settings_hooks.set_volumes = [](int32_t effects, int32_t music) {
        applied[0] = effects;
        applied[1] = music;
    };
    // Setting music to 40 passes effects at its default 100 alongside. After that, 130 is held to
    // 100 and -5 to 0.
    apply_number_setting(*find_number_setting("music_volume"), 40);
    EXPECT_EQ(applied[0], 100);
    EXPECT_EQ(applied[1], 40);
    apply_number_setting(*find_number_setting("effects_volume"), 130); // held to the range
    EXPECT_EQ(applied[0], 100);
    apply_number_setting(*find_number_setting("effects_volume"), -5);
    EXPECT_EQ(applied[0], 0);
    // Only whole keys match; "volume" is no setting and yields null.
    EXPECT_EQ(find_number_setting("volume"), nullptr);
}

TEST_F(SettingsTest, PathIsUnderHome) {
    // The path is HOME followed by /.trelk.cfg, here the per-test folder.
    EXPECT_EQ(settings_path(), home.string() + "/.trelk.cfg");
}

TEST_F(SettingsTest, LoadingFollowsTheReadForm) {
    struct Case {
        const char* what;
        std::string text;
        bool before;
        bool after;
    };
    // before is music's value ahead of loading, and after is the value expected once loaded. Keys
    // and values match only exactly and in lower case, and anything else leaves the flag alone.
    // Leading whitespace and trailing words are ignored, and the last matching line wins.
    const Case cases[] = {
        {"no", "music no\n", true, false},
        {"yes", "music yes\n", false, true},
        {"comment line is skipped", "#music no\nmusic yes\n", true, true},
        {"a later line wins", "music no\nmusic yes\n", true, true},
        {"a later line wins the other way", "music yes\nmusic no\n", true, false},
        {"key in capitals", "MUSIC no\n", true, true},
        {"unknown value", "music off\n", true, true},
        {"value in capitals", "music NO\n", true, true},
        {"key alone", "music\n", true, true},
        {"unknown key", "sound no\n", true, true},
        {"leading blanks and tabs", "  \tmusic\t no\n", true, false},
        {"words after the value are ignored", "music no please\n", true, false},
        {"CR LF line ends", "music no\r\n", true, false},
        {"no final line feed", "music no", true, false},
        {"empty lines", "\n\nmusic no\n\n", true, false},
        {"empty file", "", false, false},
        // However long a line is, it is one line: no tail of it is read as a line.
        {"a long comment line", "#" + std::string(5000, ' ') + "music no\n", true, true},
        {"a long line is read whole", std::string(5000, ' ') + "music no\n", true, false},
        {"junk and NUL bytes before a good line",
         std::string("\x01\0\xff\0 music\0 no\nmusic no\n", 24), true, false},
    };
    // The junk case passes length 24 explicitly because its literal holds NUL bytes that would
    // otherwise end the string early; its clean second line must still be read after the junk one.
    for (const Case& c : cases)
        EXPECT_EQ(load_from(c.text, c.before), c.after) << c.what;
}

TEST_F(SettingsTest, OnlyTheFirst64KiBAreRead) {
    // The lines before the limit count, the rest is ignored with a warning.
    std::string text = "music no\n" + std::string(64 * 1024, '#') + "\nmusic yes\n";
    ::testing::internal::CaptureStderr();
    // "music no" sits inside the first 64 KiB, but "music yes" begins after 9 + 65536 + 1 bytes,
    // past the limit. So music stays off and one warning names the file.
    EXPECT_FALSE(load_from(text, true));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "WARNING: " + file().string() + " is longer than 64 KiB; the rest is ignored\n");
}

TEST_F(SettingsTest, OnlyARegularFileIsRead) {
    // Anything else at the path is a warning and the defaults, and never holds up the start:
    // a FIFO with no writer would block a plain open, a device may never end.
    fs::create_directories(home / "elsewhere");
    // A regular file elsewhere for the link case to point at; it holds "music no" so reading it
    // shows in the flag.
    std::ofstream(home / "elsewhere" / "settings") << "music no\n";
    struct Case {
        const char* what;
        std::function<void()> make;
        bool music_after;
        const char* warning; // what the warning holds after the path; null for none
    };
    // Each case puts something at the settings path and gives the expected music flag and warning
    // tail. A tail starting with a colon carries the system's reason and gets the "Unable to read
    // settings from" prefix below. A dangling link counts as no file: defaults and no warning.
    const Case cases[] = {
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(file().c_str(), 0600), 0); }, true,
         " is not a regular file - default settings are used\n"},
        {"a link to a device that never ends", [&] { fs::create_symlink("/dev/zero", file()); },
         true, " is not a regular file - default settings are used\n"},
        {"a folder", [&] { fs::create_directory(file()); }, true,
         " is not a regular file - default settings are used\n"},
        {"a link to nothing is no file yet", [&] { fs::create_symlink(home / "gone", file()); },
         true, nullptr},
        {"a link to a regular file is read",
         [&] { fs::create_symlink(home / "elsewhere" / "settings", file()); }, false, nullptr},
        {"a link round in a circle", [&] { fs::create_symlink(file(), file()); }, true,
         ": Too many levels of symbolic links - default settings are used\n"},
    };
    for (const Case& c : cases) {
        // remove_all clears whatever the previous case left at the path, whether a folder, a FIFO
        // or a link.
        fs::remove_all(file());
        c.make();
        music_enabled = true;
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        // A start-up that hangs fails here instead of holding the test run.
        ::alarm(unsigned(scaled(std::chrono::seconds(20)).count() / 1000));
        // If this blocks on the FIFO or the endless device, the pending alarm ends the process;
        // alarm(0) then disarms it.
        load_settings();
        ::alarm(0);
        const std::string err = ::testing::internal::GetCapturedStderr();
        ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(music_enabled, c.music_after) << c.what;
        if (c.warning)
            EXPECT_EQ(err,
                      "WARNING: " +
                          std::string(c.warning[0] == ':' ? "Unable to read settings from " : "") +
                          file().string() + c.warning)
                << c.what;
        else
            EXPECT_EQ(err, "") << c.what;
    }
}

TEST_F(SettingsTest, LoadPrintsThePathAndKeepsDefaultsWithoutAFile) {
    music_enabled = true;
    ::testing::internal::CaptureStdout();
    load_settings();
    std::string out = ::testing::internal::GetCapturedStdout();
    // With no file present, loading prints only these two lines and leaves music on.
    EXPECT_EQ(out, "load_settings()\n  settings file: " + file().string() + "\n");
    EXPECT_TRUE(music_enabled);
}

TEST_F(SettingsTest, SaveWritesExactlyOneLinePerSetting) {
    music_enabled = false;
    show_hints = false;
    show_ghost = false;
    music_volume = 30;
    window_width = 800;
    save_settings();
    // Order and spelling match the tables: flags as yes or no and numbers in decimal, one per line
    // and nothing more.
    EXPECT_EQ(read(), "music no\npause_on_focus_loss yes\nhints no\nfullscreen yes\nghost no\n"
                      "effects_volume 100\nmusic_volume 30\nwindow_width 800\n"
                      "window_height 768\nlevels_finished 0\n");
    // And reads back as it was written.
    restore_defaults();
    ::testing::internal::CaptureStdout();
    load_settings();
    ::testing::internal::GetCapturedStdout();
    EXPECT_FALSE(music_enabled);
    EXPECT_FALSE(show_hints);
    EXPECT_FALSE(show_ghost);
    EXPECT_EQ(music_volume, 30);
    EXPECT_EQ(window_width, 800);
    music_enabled = true;
    save_settings();
    // Only the first line is checked, to show that the second save replaces the first.
    EXPECT_EQ(read().substr(0, 10), "music yes\n");
    // Nothing is left beside it.
    int files = 0;
    // Exactly one entry in home shows no temporary or extra file is left beside the settings file.
    for (const auto& entry : fs::directory_iterator(home)) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 1);
}

TEST_F(SettingsTest, SaveReplacesALongerOldFileWhole) {
    write("# my notes\nmusic yes\n" + std::string(5000, '#') + "\n");
    music_enabled = false;
    save_settings();
    // No '#' left means the old, longer content left no tail; the file is replaced whole.
    EXPECT_EQ(read().find('#'), std::string::npos);
    EXPECT_EQ(read().substr(0, 9), "music no\n");
}

TEST_F(SettingsTest, SaveFailureWarnsAndKeepsTheOldFile) {
    // A folder in the way of the temporary file makes the write fail, even for root.
    write("music yes\n");
    // The temporary name is taken by a folder that is not empty, so saving fails with File exists
    // and the old file must stay untouched.
    fs::create_directory(home / ".trelk.cfg.partial");
    fs::create_directory(home / ".trelk.cfg.partial" / "occupied");
    music_enabled = false;
    ::testing::internal::CaptureStderr();
    save_settings();
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "WARNING: Unable to save settings to " + file().string() + ": File exists\n");
    EXPECT_EQ(read(), "music yes\n");
}

TEST_F(SettingsTest, SaveIntoAMissingFolderWarns) {
    ::setenv("HOME", (home / "gone").c_str(), 1);
    ::testing::internal::CaptureStderr();
    save_settings();
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "WARNING: Unable to save settings to " +
                       (home / "gone" / ".trelk.cfg").string() + ": No such file or directory\n");
    // Saving must not create the missing HOME folder.
    EXPECT_FALSE(fs::exists(home / "gone"));
}

namespace {
// Saves with music off; returns the warning.
std::string save_music_off() {
    music_enabled = false;
    ::testing::internal::CaptureStderr();
    save_settings();
    return ::testing::internal::GetCapturedStderr();
}
} // namespace

TEST_F(SettingsTest, AFullDiskWarnsWithTheReasonAndKeepsTheOldFileWhole) {
    // Every write of the process fails as on a full disk: the file size limit at 0 (the
    // signal it would raise ignored), which holds for root too.
    write("music yes\n");
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    rlimit full = before;
    // A soft limit of 0 bytes makes every write that would grow a file fail; the hard limit stays,
    // so the old limit can be put back.
    full.rlim_cur = 0;
    // The warning goes through a pipe, which the limit leaves alone (it would stop the
    // file that captures standard error too).
    int pipe_ends[2];
    ASSERT_EQ(::pipe(pipe_ends), 0);
    // Flushing first keeps text buffered for the old standard error from going into the pipe.
    std::fflush(stderr);
    const int saved_stderr = ::dup(2);
    ::dup2(pipe_ends[1], 2);
    // With SIGXFSZ ignored, an over-limit write fails with EFBIG instead of ending the process.
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &full), 0);
    music_enabled = false;
    save_settings();
    // Pushes the buffered warning into the pipe before descriptor 2 is switched back.
    std::fflush(stderr);
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, old_handler);
    ::dup2(saved_stderr, 2);
    ::close(saved_stderr);
    ::close(pipe_ends[1]);
    std::string err;
    char chunk[256];
    // The write end is already closed, so read returns 0 once the warning is drained instead of
    // waiting for more.
    for (ssize_t n; (n = ::read(pipe_ends[0], chunk, sizeof chunk)) > 0;)
        err.append(chunk, size_t(n));
    ::close(pipe_ends[0]);

    EXPECT_EQ(err, "WARNING: Unable to save settings to " + file().string() + ": " +
                       std::strerror(EFBIG) + "\n");
    // The old file keeps its bytes even though the new content could not be written.
    EXPECT_EQ(read(), "music yes\n");
    EXPECT_EQ(names_in(home), std::vector<std::string>{".trelk.cfg"}) << "a temporary file is left";
}

TEST_F(SettingsTest, AHomeThatCannotBeWrittenWarnsWithTheReason) {
    // A home that is a file (which holds for root too), and one without write permission
    // (which holds back everybody but root).
    ::setenv("HOME", "/dev/null", 1);
    // /dev/null as HOME puts a non-folder where the parent should be, giving Not a directory for
    // root and others alike.
    EXPECT_EQ(save_music_off(),
              "WARNING: Unable to save settings to /dev/null/.trelk.cfg: Not a directory\n");

    // Root bypasses folder permissions, so the read-only case runs only for other users.
    if (::geteuid() != 0) {
        fs::create_directory(home / "locked");
        std::ofstream(home / "locked" / ".trelk.cfg") << "music yes\n";
        fs::permissions(home / "locked", fs::perms::owner_read | fs::perms::owner_exec);
        ::setenv("HOME", (home / "locked").c_str(), 1);
        EXPECT_EQ(save_music_off(), "WARNING: Unable to save settings to " +
                                        (home / "locked" / ".trelk.cfg").string() +
                                        ": Permission denied\n");
        // Write permission comes back so the folder can be listed and TearDown can delete it.
        fs::permissions(home / "locked", fs::perms::owner_all);
        EXPECT_EQ(names_in(home / "locked"), std::vector<std::string>{".trelk.cfg"});
    }
}

TEST_F(SettingsTest, SavingKeepsALinkAndNeverWritesOverWhatIsNoRegularFile) {
    // A link to a regular file stays a link; its target gets the settings.
    fs::create_directory(home / "dotfiles");
    std::ofstream(home / "dotfiles" / "trelk.cfg") << "music yes\n";
    fs::create_symlink(home / "dotfiles" / "trelk.cfg", file());
    // Saving through a link to a regular file writes the target without a warning; the link stays
    // a link and no temporary file appears beside the target.
    EXPECT_EQ(save_music_off(), "");
    EXPECT_TRUE(fs::is_symlink(file()));
    EXPECT_EQ(read().substr(0, 9), "music no\n");
    EXPECT_EQ(names_in(home / "dotfiles"), std::vector<std::string>{"trelk.cfg"});

    // A link to /dev/null (a player who wants nothing kept), a FIFO: warned about, left.
    fs::remove(file());
    // A link to a device, or a FIFO, at the path gets a warning and is left exactly as it was.
    fs::create_symlink("/dev/null", file());
    EXPECT_EQ(save_music_off(),
              "WARNING: Unable to save settings to " + file().string() + ": not a regular file\n");
    EXPECT_EQ(fs::read_symlink(file()), "/dev/null");
    fs::remove(file());
    ASSERT_EQ(::mkfifo(file().c_str(), 0600), 0);
    EXPECT_EQ(save_music_off(),
              "WARNING: Unable to save settings to " + file().string() + ": not a regular file\n");
    EXPECT_TRUE(fs::is_fifo(file()));
}

TEST_F(SettingsTest, ATemporaryFileLeftBehindIsReplacedNotWrittenThrough) {
    // A run that died while saving left the temporary name behind, here as a link to a
    // file of the player's: that file keeps its bytes.
    std::ofstream(home / "precious") << "mine\n";
    // The stale temporary name is a link to another file. Saving must replace the link itself, so
    // precious keeps "mine\n" and the temporary name is gone afterwards.
    fs::create_symlink(home / "precious", home / ".trelk.cfg.partial");
    EXPECT_EQ(save_music_off(), "");
    EXPECT_EQ(read().substr(0, 9), "music no\n");
    std::ifstream in(home / "precious");
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()),
              "mine\n");
    EXPECT_FALSE(fs::exists(home / ".trelk.cfg.partial"));
}

TEST_F(SettingsTest, WithoutHomeDefaultsStayAndNothingIsWritten) {
    ::unsetenv("HOME");
    // Without HOME there is no settings path, given as an empty string.
    EXPECT_EQ(settings_path(), "");
    music_enabled = true;
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    load_settings();
    std::string err = ::testing::internal::GetCapturedStderr();
    ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(music_enabled);
    EXPECT_EQ(err.rfind("WARNING: ", 0), 0u) << err;
    // Loading warns in exactly one line and keeps music on.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);

    music_enabled = false;
    ::testing::internal::CaptureStderr();
    save_settings();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(fs::exists(file()));
    // Saving is silent and writes nothing, not even a temporary file at the root, which an empty
    // path joined to the file name would give.
    EXPECT_FALSE(fs::exists("/.trelk.cfg.partial"));
}

TEST_F(SettingsTest, HomeTooLongForThePathReadsAndWritesNoOtherFile) {
    // A home whose settings path would pass 1023 characters: cut there, it would name
    // "<home>/.trel", a file that is not the settings file.
    fs::path deep = home;
    // Adds 200-character folders while the path is shorter than 816, then one folder of e's brings
    // it to exactly 1017; the -1 leaves room for that folder's separator. Adding /.trelk.cfg makes
    // 1028, past 1023. Cut at 1023, the path would be <home>/.trel, which is planted here holding
    // "music no".
    while (deep.string().size() < 1017 - 201)
        deep /= std::string(200, 'd');
    deep /= std::string(1017 - deep.string().size() - 1, 'e');
    ASSERT_EQ(deep.string().size(), 1017u);
    fs::create_directories(deep);
    std::ofstream(deep / ".trel") << "music no\n";
    ::setenv("HOME", deep.c_str(), 1);
    // settings_path refuses the long path and gives an empty string rather than a cut one.
    EXPECT_EQ(settings_path(), "");

    music_enabled = true;
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    load_settings();
    std::string err = ::testing::internal::GetCapturedStderr();
    ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(music_enabled) << "another file was read";
    EXPECT_EQ(err.rfind("WARNING: ", 0), 0u) << err;

    music_enabled = false;
    save_settings();
    std::ifstream in(deep / ".trel");
    std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, "music no\n") << "another file was overwritten";
    size_t files = 0;
    for (const auto& f : fs::recursive_directory_iterator(home))
        files += f.is_regular_file();
    // Counting regular files across the tree finds only .trel, so the save wrote no file anywhere.
    EXPECT_EQ(files, 1u);
}

namespace {
int music_stops = 0;
void count_stop() {
    ++music_stops;
}
} // namespace

TEST_F(SettingsTest, SwitchingMusicOffStopsItAtOnceAndOnStartsNothing) {
    music_stops = 0;
    // The stop hook counts its calls; setting_table[0] is the music row, as the table test checks.
    settings_hooks.stop_music = count_stop;
    apply_setting(setting_table[0], false);
    EXPECT_FALSE(music_enabled);
    EXPECT_EQ(music_stops, 1);
    apply_setting(setting_table[0], true);
    EXPECT_TRUE(music_enabled);
    // Turning music on calls no hook, so the count stays 1.
    EXPECT_EQ(music_stops, 1);
}
