#include "support/child_process.h"
#include "support/temp_dir.h"

#include <cstdlib>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::HasSubstr;
using ::testing::Not;

// The probe runs with this test's own environment, so under the very LSAN_OPTIONS that
// every other test and the children they start get.
TEST(LeakReport, OurLeakFailsTheRunUnderTheSuppressions) {
    const char* options = std::getenv("LSAN_OPTIONS");
    ASSERT_NE(options, nullptr) << "the sanitizer run gives no LSAN_OPTIONS";
    ASSERT_THAT(options, HasSubstr(KARVELON_LSAN_SUPPRESSIONS));

    struct Case {
        const char* mode;
        bool reported;
    } cases[] = {
        {"clean", false},
        // Memory lost inside a library the suppressions name is the library's.
        {"driver", false},
        // A lost buffer of ours is reported, with our function in its stack, and fails the run.
        {"leak", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        TempDir dir;
        ChildResult run = run_child(LEAK_PROBE, {c.mode}, {}, dir.path(), 60);
        if (c.reported) {
            EXPECT_NE(run.exit_status, 0);
            EXPECT_THAT(run.err, HasSubstr("LeakSanitizer: detected memory leaks"));
            EXPECT_THAT(run.err, HasSubstr("4321 byte(s) leaked"));
            EXPECT_THAT(run.err, HasSubstr("lose_a_buffer"));
        } else {
            EXPECT_EQ(run.exit_status, 0) << run.err;
            EXPECT_THAT(run.err, Not(HasSubstr("LeakSanitizer")));
        }
    }
}
