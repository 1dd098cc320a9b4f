#include "listeners.h"

#include <gtest/gtest.h>

#include <vector>

// A muted listener hears nothing, and a list of muted listeners counts as empty, so that a model
// skips preparing what nobody hears; unmuted, it hears again, in its place among the others.
TEST(Listeners, MutedListenersAreNotToldAndLeaveTheListEmpty) {
    TListeners<int> list;
    std::vector<int> heard;
    EXPECT_TRUE(list.Empty());
    auto first = list.Subscribe([&](const int& v) { heard.push_back(v); });
    auto second = list.Subscribe([&](const int& v) { heard.push_back(10 * v); });
    EXPECT_FALSE(list.Empty());

    first.Mute(true);
    list.Notify(1);
    second.Mute(true);
    EXPECT_TRUE(list.Empty());
    list.Notify(2);
    first.Mute(false);
    second.Mute(false);
    first.Mute(false); // twice changes nothing
    list.Notify(3);
    EXPECT_EQ(heard, (std::vector<int>{10, 3, 30}));

    second.Mute(true);
    { const auto gone = std::move(first); }
    EXPECT_TRUE(list.Empty()); // the one left is muted
    second.Mute(false);
    EXPECT_FALSE(list.Empty());
}
