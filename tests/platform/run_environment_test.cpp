#include "platform/run_environment.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

namespace {

// Sets a variable for one test and puts the old value back.
class ScopedVariable {
  public:
    ScopedVariable(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            had_ = true;
            old_ = old;
        }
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

TEST(RunEnvironment, DataFolderComesFromTheEnvironmentOrTheInstalledPlace) {
    struct Case {
        const char* value;
        const char* pack;
    };
    const Case cases[] = {
        {nullptr, "/opt/Karvelon/Karvelon.dat"},
        {"", "/opt/Karvelon/Karvelon.dat"},
        {"/tmp/build/data", "/tmp/build/data/Karvelon.dat"},
        {"/tmp/build/data//", "/tmp/build/data/Karvelon.dat"},
        {"relative", "relative/Karvelon.dat"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        ScopedVariable data("KARVELON_DATA", c.value);
        EXPECT_EQ(data_file("Karvelon.dat"), c.pack);
    }
}

TEST(RunEnvironment, SeedMakesTheRandomSequenceRepeatable) {
    ScopedVariable seed("KARVELON_SEED", "12345");
    seed_random();
    int first[3] = {std::rand(), std::rand(), std::rand()};
    std::srand(12345);
    int expected[3] = {std::rand(), std::rand(), std::rand()};
    EXPECT_EQ(std::vector<int>(first, first + 3), std::vector<int>(expected, expected + 3));
    seed_random();
    EXPECT_EQ(std::rand(), expected[0]);
}

TEST(RunEnvironment, UnusableSeedIsRefusedByName) {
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
