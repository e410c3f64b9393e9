/*
 * Checks how the game finds its data pack and how it seeds its random numbers from the
 * environment. Each test sets KARVELON_DATA or KARVELON_SEED through ScopedVariable, whose
 * destructor puts the earlier value back, so no test leaks a variable into the next. Data lookup
 * is checked in two parts: the ordered list of candidate folders, and the choice of the first
 * folder in such a list that holds Karvelon.dat.
 */
#include "platform/run_environment.h"
#include "support/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Sets a variable for one test and puts the old value back.
class ScopedVariable {
  public:
    // Only the pointer is kept, so the string that name points at must outlive the object; the
    // string literals used here do.
    ScopedVariable(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            had_ = true;
            old_ = old;
        }
        // A null value removes the variable for the test's length, so the code under test sees it
        // unset.
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedVariable() {
        if (had_)
            setenv(name_, old_.c_str(), 1);
        else
            unsetenv(name_);
    }

  private:
    const char* name_;
    bool had_ = false;
    std::string old_;
};

TEST(RunEnvironment, DataFolderNamedInTheEnvironmentIsTakenAsItIs) {
    struct Case {
        const char* value;
        const char* pack;
    };
    // Trailing slashes collapse to one separator, and a relative folder stays relative rather than
    // being resolved against the working folder.
    const Case cases[] = {
        {"/tmp/build/data", "/tmp/build/data/Karvelon.dat"},
        {"/tmp/build/data//", "/tmp/build/data/Karvelon.dat"},
        {"relative", "relative/Karvelon.dat"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        ScopedVariable data("KARVELON_DATA", c.value);
        EXPECT_EQ(data_file("Karvelon.dat"), c.pack);
    }
}

// Without KARVELON_DATA the game looks in the installed data folder, then in the same folder
// seen from its own (here the test's folder), then in the folder of old installs.
TEST(RunEnvironment, InstalledDataFolderComesBeforeTheOldOne) {
    const std::vector<std::string> places = data_search_places();
    ASSERT_EQ(places.size(), 3u);
    EXPECT_TRUE(places[0].ends_with("/share/games/karvelon")) << places[0];
    const std::string own = std::filesystem::canonical("/proc/self/exe").parent_path();
    const std::string beside = places[1];
    EXPECT_TRUE(beside.ends_with("/share/games/karvelon")) << beside;
    // The middle place is the parent of the executable's folder plus the installed path; 21 is the
    // length of "/share/games/karvelon", so with the test in /b/tests both sides compare as /b.
    EXPECT_EQ(own.substr(0, own.rfind('/')), beside.substr(0, beside.size() - 21)) << beside;
    EXPECT_EQ(places[2], "/opt/Karvelon");
}

TEST(RunEnvironment, DataFolderIsTheFirstPlaceThatHoldsThePack) {
    TempDir root;
    const std::string installed = root.file("installed"), old = root.file("old"),
                      empty = root.file("empty"), missing = root.file("missing");
    for (const std::string& dir : {installed, old, empty})
        std::filesystem::create_directory(dir);
    std::ofstream(installed + "/Karvelon.dat") << "END\n";
    std::ofstream(old + "/Karvelon.dat") << "END\n";
    std::ofstream(empty + "/Vera.ttf") << "not the pack";

    EXPECT_EQ(find_data_directory({installed, old}), installed);
    // A missing folder and a folder without the pack are passed over, and the trailing slash given
    // on old is not in the result.
    EXPECT_EQ(find_data_directory({missing, empty, old + "/"}), old);
    // Where no place holds the pack, the error names every place looked in.
    try {
        find_data_directory({missing, empty});
        ADD_FAILURE() << "found data where there is none";
    } catch (const std::runtime_error& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find("Karvelon.dat"), std::string::npos) << message;
        EXPECT_NE(message.find(missing), std::string::npos) << message;
        EXPECT_NE(message.find(empty), std::string::npos) << message;
        EXPECT_NE(message.find("KARVELON_DATA"), std::string::npos) << message;
    }
}

TEST(RunEnvironment, SeedMakesTheRandomSequenceRepeatable) {
    ScopedVariable seed("KARVELON_SEED", "12345");
    seed_random();
    // Three draws after seed_random must match three draws after srand with the same number, so
    // the variable's value seeds std::rand unchanged.
    int first[3] = {std::rand(), std::rand(), std::rand()};
    std::srand(12345);
    int expected[3] = {std::rand(), std::rand(), std::rand()};
    EXPECT_EQ(std::vector<int>(first, first + 3), std::vector<int>(expected, expected + 3));
    // Seeding again restarts the sequence, so seed_random reads the variable on each call.
    seed_random();
    EXPECT_EQ(std::rand(), expected[0]);
}

TEST(RunEnvironment, UnusableSeedIsRefusedByName) {
    // A word, a negative number, 4294967296 (one past the largest 32-bit unsigned value) and a
    // number with trailing letters must each be refused with an error that names the variable.
    for (const char* value : {"soon", "-1", "4294967296", "12x"}) {
        SCOPED_TRACE(value);
        ScopedVariable seed("KARVELON_SEED", value);
        try {
            seed_random();
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("KARVELON_SEED"), std::string::npos);
        }
    }
}

} // namespace
