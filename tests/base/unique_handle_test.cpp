#include "base/unique_handle.h"

#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace {
// Handles are numbers; releasing one writes it down.
std::vector<int> released;

struct CountedTraits {
    using Value = int;
    static constexpr int empty = -1;
    static void release(int handle) { released.push_back(handle); }
};
using Handle = UniqueHandle<CountedTraits>;

// Every handle is released exactly once, whichever way its owner goes: destroyed, reset,
// moved from, or assigned over; the empty value is never released and given-up handles
// are the caller's.
TEST(UniqueHandle, ReleasesEveryHandleOnceAndNeverTheEmptyOne) {
    released.clear();
    {
        Handle empty;
        EXPECT_FALSE(empty.valid());
        Handle a(1);
        EXPECT_EQ(int(a), 1);
        Handle b(std::move(a)); // a is empty now
        EXPECT_FALSE(a.valid());
        EXPECT_EQ(b.get(), 1);
        Handle c(2);
        c = std::move(b); // 2 goes, c holds 1
        EXPECT_EQ(released, std::vector<int>{2});
        Handle& same = c;
        c = std::move(same); // assigning to itself keeps the handle
        EXPECT_EQ(c.get(), 1);
        c.reset(3); // 1 goes
        Handle d(4);
        EXPECT_EQ(d.release(), 4); // given up: never released here
        EXPECT_FALSE(d.valid());
    } // c (3) goes with its scope; the empty ones release nothing
    EXPECT_EQ(released, (std::vector<int>{2, 1, 3}));
}
} // namespace
