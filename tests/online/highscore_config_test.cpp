/*
 * Tests how the build sets up the high-score submit key and server. The built-in values are
 * checked against the key file and host that the build passes in as macros. The key script is then
 * run through the CMake executable in script mode, by popen, in temporary folders. These runs
 * check that the script makes a ten-character alphanumeric key once, keeps an existing or given
 * key, sets the file mode to 0600, never prints the key, and fails without touching a file that
 * holds an unusable key. The last test shows KARVELON_HIGHSCORE_SERVER winning over the built-in
 * server, and an unparsable value throwing.
 */
#include "online/highscore_config.h"
#include "online/highscore_protocol.h"
#include "online/highscore_server.h"
#include "support/files.h"
#include "support/temp_dir.h"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>

namespace {
// A generated key is exactly ten ASCII letters or digits. A given or hand-edited key need not have
// this shape.
bool is_generated_key(const std::string& key) {
    if (key.size() != 10)
        return false;
    for (char c : key)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
            return false;
    return true;
}

unsigned mode_of(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return 0;
    // Keeps the permission, setuid, setgid and sticky bits and drops the file type, so a private
    // regular file compares equal to 0600. A failed stat gives 0, which no expected mode equals.
    return info.st_mode & 07777;
}

struct ScriptRun {
    int status;
    std::string output;
};

// Runs the key script on `key_file`, with a given key when `given` is not empty.
ScriptRun run_key_script(const std::string& key_file, const std::string& given = "") {
    // Each argument is wrapped in single quotes for the shell, and stderr is merged into the
    // captured output so the tests can search it for a printed key.
    std::string command = std::string("'") + KARVELON_TEST_CMAKE + "' '-DKEY_FILE=" + key_file +
                          "'" + (given.empty() ? "" : " '-DSUBMIT_KEY=" + given + "'") + " -P '" +
                          KARVELON_TEST_KEY_SCRIPT + "' 2>&1";
    ScriptRun run{-1, ""};
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[256];
        while (size_t got = std::fread(buffer, 1, sizeof buffer, pipe))
            run.output.append(buffer, got);
        int status = ::pclose(pipe);
        // The status is -1 both when popen fails and when the shell ends by a signal, so only a
        // normal exit is compared with 0.
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return run;
}
} // namespace

TEST(HighscoreConfig, GameKeyIsTheKeyFileThatOnlyItsOwnerReads) {
    const std::string key_file = KARVELON_TEST_KEY_FILE;
    // The whole file is compared, so it holds the key with no trailing line feed.
    EXPECT_EQ(read_file(key_file), submit_key());
    EXPECT_EQ(mode_of(key_file), 0600u);
    // A key given at configure time may have any form, so the generated shape is checked only when
    // none was given.
    if (!KARVELON_TEST_KEY_GIVEN) {
        EXPECT_TRUE(is_generated_key(std::string(submit_key())));
    }
}

TEST(HighscoreConfig, GameHostIsTheConfiguredServer) {
    EXPECT_EQ(highscore_host(), KARVELON_TEST_HOST);
    // The configured host must also parse as host[:port] text.
    EXPECT_TRUE(parse_host_port(highscore_host()));
}

TEST(HighscoreConfig, KeyIsMadeOnceAndKeptAfter) {
    TempDir dir;
    const std::string key_file = dir.file("server/submit.key");
    ScriptRun first = run_key_script(key_file);
    ASSERT_EQ(first.status, 0) << first.output;
    const std::string key = read_file(key_file);
    EXPECT_TRUE(is_generated_key(key)) << key.size() << " bytes";
    EXPECT_EQ(mode_of(key_file), 0600u);
    // Searching the merged output shows that the key was not printed.
    EXPECT_EQ(first.output.find(key), std::string::npos) << "the key was printed";

    // Configuring again keeps the key, and makes a file opened up by hand private again.
    ::chmod(key_file.c_str(), 0644);
    ScriptRun again = run_key_script(key_file);
    ASSERT_EQ(again.status, 0) << again.output;
    EXPECT_EQ(read_file(key_file), key);
    EXPECT_EQ(mode_of(key_file), 0600u);

    // Another build folder gets a key of its own.
    TempDir other;
    ASSERT_EQ(run_key_script(other.file("submit.key")).status, 0);
    // Keys differ between folders, so a fixed default key would fail here.
    EXPECT_NE(read_file(other.file("submit.key")), key);
}

TEST(HighscoreConfig, GivenKeyGoesToTheFileAndAFileEditedByHandIsRead) {
    TempDir dir;
    const std::string key_file = dir.file("submit.key");
    ScriptRun given = run_key_script(key_file, "Given.Key#1");
    ASSERT_EQ(given.status, 0) << given.output;
    EXPECT_EQ(read_file(key_file), "Given.Key#1");
    EXPECT_EQ(mode_of(key_file), 0600u);
    EXPECT_EQ(given.output.find("Given.Key#1"), std::string::npos) << "the key was printed";

    // An editor's final line feed is not part of the key.
    write_file(key_file, "Edited123\n");
    ASSERT_EQ(run_key_script(key_file).status, 0);
    // The script rewrites the file without the final line feed, and keeps the rest as the key.
    EXPECT_EQ(read_file(key_file), "Edited123");
}

TEST(HighscoreConfig, UnusableKeysStopTheConfigurationAndLeaveTheFileAlone) {
    TempDir dir;
    const std::string key_file = dir.file("submit.key");
    // An empty key, or one with a blank, a tab or a line break, makes the script exit nonzero. The
    // file keeps its bytes exactly.
    for (const char* stored : {"", "two words", "tab\there", "two\nlines"}) {
        write_file(key_file, stored);
        EXPECT_NE(run_key_script(key_file).status, 0) << stored;
        EXPECT_EQ(read_file(key_file), stored);
    }
    write_file(key_file, "Kept");
    // A given key with a blank is refused as well, and the stored key is not overwritten.
    EXPECT_NE(run_key_script(key_file, "has blank").status, 0);
    EXPECT_EQ(read_file(key_file), "Kept");
}

TEST(HighscoreServer, TheEnvironmentNamesTheServerElseTheBuildDoes) {
    // The third argument 1 overwrites any earlier value, so each step replaces the one before. The
    // variable is removed again below.
    ASSERT_EQ(::setenv("KARVELON_HIGHSCORE_SERVER", "127.0.0.1:4321", 1), 0);
    HostPort chosen = highscore_server();
    EXPECT_EQ(chosen.host, "127.0.0.1");
    EXPECT_EQ(chosen.port, 4321);

    ASSERT_EQ(::setenv("KARVELON_HIGHSCORE_SERVER", "no server", 1), 0);
    // A value that is not host[:port] throws, rather than falling back to the built-in server.
    EXPECT_THROW(highscore_server(), std::runtime_error);

    ASSERT_EQ(::unsetenv("KARVELON_HIGHSCORE_SERVER"), 0);
    // Without the variable, the built-in host is used, parsed the same way, so a missing port gets
    // the same default.
    chosen = highscore_server();
    std::optional<HostPort> built_in = parse_host_port(KARVELON_TEST_HOST);
    ASSERT_TRUE(built_in);
    EXPECT_EQ(chosen.host, built_in->host);
    EXPECT_EQ(chosen.port, built_in->port);
}
