/*
 * Checks a value that tells observers when it changes, and the signal type with its subscription
 * handles. Observers run inside the assignment or emit, so the tests can compare the recorded
 * values straight afterwards. A subscription must be kept in a variable, because dropping it ends
 * delivery.
 */
#include "platform/observe/Published.h"

#include <gtest/gtest.h>

#include <vector>

using namespace orvane::platform;

TEST(Published, NotifiesOnlyRealChanges) {
    Published<int> value(1);
    std::vector<int> seen;
    auto sub = value.observe([&](const int& v) { seen.push_back(v); });
    value = 1;
    value = 2;
    value = 2;
    // The value goes from 2 to 3 in one call and is reported once, with the final value.
    value.modify([](int& v) { v += 1; });
    EXPECT_EQ(seen, (std::vector<int>{2, 3}));
}

TEST(Published, SinkStartsWithTheCurrentValueAndObserveSkipsIt) {
    Published<std::string> value("a");
    std::vector<std::string> sunk, observed;
    auto s1 = value.sink([&](const std::string& v) { sunk.push_back(v); });
    auto s2 = value.observe([&](const std::string& v) { observed.push_back(v); });
    value = "b";
    EXPECT_EQ(sunk, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(observed, (std::vector<std::string>{"b"}));
}

TEST(Published, RevisionMovesOnlyWithRealChangesAndIsNeverShared) {
    Published<int> a(1), b(1);
    // Equal values still have different revisions, so a revision also tells two objects apart.
    EXPECT_NE(a.revision(), b.revision());
    const auto first = a.revision();
    a = 1;
    EXPECT_EQ(a.revision(), first);
    a = 2;
    EXPECT_NE(a.revision(), first);
    EXPECT_NE(a.revision(), b.revision());
    const auto second = a.revision();
    // The callback runs but leaves the value equal, and that does not count as a change.
    a.modify([](int& v) { v += 0; });
    EXPECT_EQ(a.revision(), second);
    a.modify([](int& v) { v += 1; });
    EXPECT_NE(a.revision(), second);
}

TEST(Published, EditInPlaceTellsObserversOnlyWhenTheChangeSaysSo) {
    Published<std::vector<int>> list(std::vector<int>{1, 2});
    const int* storage = list.get().data();
    std::vector<std::vector<int>> seen;
    auto sub = list.observe([&](const std::vector<int>& v) { seen.push_back(v); });
    const auto first = list.revision();

    // With edit, the callback's return value decides whether observers hear of it and the revision
    // moves.
    EXPECT_FALSE(list.edit([](std::vector<int>&) { return false; }));
    EXPECT_EQ(list.revision(), first);
    EXPECT_TRUE(list.edit([](std::vector<int>& v) {
        v[1] = 5;
        return true;
    }));
    EXPECT_NE(list.revision(), first);
    EXPECT_EQ(seen, (std::vector<std::vector<int>>{{1, 5}}));
    EXPECT_EQ(list.get().data(), storage); // changed where it lies, never copied
}

TEST(Signal, DroppedSubscriptionStopsDeliveryEvenDuringEmission) {
    Signal<int> signal;
    std::vector<int> seen;
    // Declared before the first handler, which captures it. On emit(1) that handler cancels this
    // subscription before its turn comes, so 100 is never recorded.
    Subscription second;
    auto first = signal.connect([&](const int& v) {
        seen.push_back(v);
        second.cancel();
    });
    second = signal.connect([&](const int& v) { seen.push_back(v * 100); });
    signal.emit(1);
    signal.emit(2);
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
    first.cancel();
    signal.emit(3);
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_EQ(signal.connectionCount(), 0u);
}

TEST(Signal, SubscriptionOutlivingTheSignalIsHarmless) {
    Subscription sub;
    {
        Signal<> signal;
        sub = signal.connect([] {});
    }
    // The signal is already destroyed here, so cancelling must not reach into it.
    sub.cancel();
    SUCCEED();
}
