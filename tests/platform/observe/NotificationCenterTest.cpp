/*
 * Checks delivery by name: a post calls the observers still subscribed to that name, in the order
 * they registered, before post returns. A subscription handle ends its own observer only.
 */
#include "platform/observe/NotificationCenter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace orvane::platform;

TEST(NotificationCenter, DeliversANameToItsObserversUntilTheyStop) {
    NotificationCenter center;
    int sender = 0;
    std::vector<std::string> seen;
    auto first = center.observe("orvane.popover.didOpen", [&](const Notification& n) {
        seen.push_back("first " + n.name + (n.object == &sender ? " from sender" : ""));
    });
    auto second = center.observe("orvane.popover.didOpen", [&](const Notification&) { seen.push_back("second"); });
    auto other = center.observe("something.else", [&](const Notification&) { seen.push_back("other"); });

    center.post("orvane.popover.didOpen", &sender);
    second.cancel();
    // No sender is passed here, so the comparison with &sender fails and the entry carries no
    // suffix.
    center.post("orvane.popover.didOpen");
    center.post("nobody.listens");

    EXPECT_EQ(seen, (std::vector<std::string>{"first orvane.popover.didOpen from sender", "second",
                                              "first orvane.popover.didOpen"}));
}

TEST(NotificationCenter, AnObserverMayStopItselfWhileItIsCalled) {
    NotificationCenter center;
    int calls = 0;
    Subscription subscription;
    // The handle is declared beforehand and captured by reference, so the callback can cancel the
    // subscription it is being called through.
    subscription = center.observe("once", [&](const Notification&) {
        ++calls;
        subscription.cancel();
    });
    center.post("once");
    center.post("once");
    EXPECT_EQ(calls, 1);
}
