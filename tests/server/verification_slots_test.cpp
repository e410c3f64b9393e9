#include "verification_slots.h"

#include <gtest/gtest.h>
#include <thread>

using namespace std::chrono_literals;

TEST(AddressPrefix, GroupsAnAddressWithItsNeighbours) {
    struct Case {
        const char* address;
        const char* prefix;
    };
    const Case cases[] = {
        {"192.0.2.77", "192.0.2.0/24"},
        {"192.0.2.1", "192.0.2.0/24"},
        {"::ffff:192.0.2.9", "192.0.2.0/24"},
        {"2001:db8:1:2:aaaa:bbbb:cccc:dddd", "2001:db8:1:2::/64"},
        {"2001:db8:1:2::1", "2001:db8:1:2::/64"},
        {"2001:db8:1:3::1", "2001:db8:1:3::/64"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(address_prefix(c.address), c.prefix) << c.address;
}

namespace {
// Waits (a bounded while) until `count` checks wait for a slot.
bool until_waiting(VerificationSlots& slots, int count) {
    for (int i = 0; i < 2000 && slots.waiting() != count; ++i)
        std::this_thread::sleep_for(1ms);
    return slots.waiting() == count;
}
} // namespace

TEST(VerificationSlots, AFreedSlotGoesToThePrefixThatHoldsNone) {
    // Two slots, both held by two flooding prefixes, each with another check waiting.
    VerificationSlots slots(2, 4);
    auto a = slots.try_take("a");
    auto b = slots.try_take("b");
    ASSERT_TRUE(a && b);
    EXPECT_FALSE(slots.try_take("c")); // nothing free, and no waiting asked for

    std::optional<VerificationSlots::Slot> a2, b2, honest;
    std::thread flood_a([&] { a2 = slots.take("a", 10s); });
    ASSERT_TRUE(until_waiting(slots, 1));
    std::thread flood_b([&] { b2 = slots.take("b", 10s); });
    ASSERT_TRUE(until_waiting(slots, 2));
    // A prefix waits with one check at most.
    EXPECT_FALSE(slots.take("a", 10s));
    std::thread player([&] { honest = slots.take("h", 10s); });
    ASSERT_TRUE(until_waiting(slots, 3));

    // The first slot to free goes to the player, though both floods waited longer.
    a.reset();
    player.join();
    EXPECT_TRUE(honest);
    EXPECT_EQ(slots.waiting(), 2);

    // The next go to the floods in turn.
    b.reset();
    ASSERT_TRUE(until_waiting(slots, 1));
    honest.reset();
    flood_a.join();
    flood_b.join();
    EXPECT_TRUE(a2 && b2);
}

TEST(VerificationSlots, TheWaitingRoomIsBoundedAndAWaitEnds) {
    VerificationSlots slots(1, 1);
    auto held = slots.try_take("a");
    ASSERT_TRUE(held);
    std::optional<VerificationSlots::Slot> waited;
    std::thread waiter([&] { waited = slots.take("b", 10s); });
    ASSERT_TRUE(until_waiting(slots, 1));
    EXPECT_FALSE(slots.take("c", 10s)); // the room is full: turned away at once
    // A wait that sees no slot ends empty-handed.
    VerificationSlots other(1, 2);
    auto busy = other.try_take("a");
    EXPECT_FALSE(other.take("b", 20ms));
    // Closing sends the waiting away.
    slots.close();
    waiter.join();
    EXPECT_FALSE(waited);
}
