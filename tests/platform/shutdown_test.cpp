#include "support/child_process.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

// Textures held by a global and by a function-local static are released while their
// context is still current, whichever way the process ends.
TEST(Shutdown, GlObjectsAreReleasedBeforeTheContextGoes) {
    struct Case {
        const char* mode;
        int status;
    };
    for (const Case& c : {Case{"quit", 0}, Case{"error", 1}}) {
        SCOPED_TRACE(c.mode);
        TempDir dir;
        ChildResult run = run_child(
            SHUTDOWN_PROBE, {c.mode},
            {{"HOME", dir.path()}, {"SDL_VIDEODRIVER", "offscreen"}, {"KARVELON_SCRIPT", ""}},
            dir.path());
        EXPECT_EQ(run.exit_status, c.status) << run.err;
        EXPECT_EQ(run.out, "static texture released: context yes, name alive\n"
                           "global texture released: context yes, name alive\n");
    }
}

} // namespace
