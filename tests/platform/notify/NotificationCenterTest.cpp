#include "NotificationServer.h"

#include "platform/notify/FakeWeeklyReminderScheduler.h"
#include "platform/notify/FreedesktopNotificationCenter.h"
#include "platform/runloop/MainRunLoop.h"
#include "support/AwaitedAnswer.h"
#include "support/ProcessSettings.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>

using namespace orvane::platform;
using namespace orvane::platform::notify;
using orvane::testing::AwaitedAnswer;
using orvane::testing::NotificationServer;

namespace {

// The centers under test are locals of the test bodies, so they are gone before the loop and the
// server they were given are destroyed with the fixture.
class CenterFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp keeps the test body from running, so a machine without a working
        // dbus-daemon reports a skip instead of failures.
        if (server.address().empty()) GTEST_SKIP() << "dbus-daemon cannot start a private bus";
    }
    // Runs the loop until `done` holds or ten seconds pass (a guard, not a measurement).
    template <class F> bool spin(F done) {
        bool timedOut = false;
        auto limit = loop.oneShot(10, [&] { timedOut = true; });
        bool met = false;
        // The condition is asked before the timeout flag, so one that becomes true at the last
        // moment still counts. Keeping its result in met lets the return value tell success from a
        // timeout, which ends the loop as well.
        loop.runUntil([&] { return (met = done()) || timedOut; });
        return met;
    }
    // The center works in call order, so once a status query asked now is answered, everything
    // asked before it has reached the server.
    void settle(UserNotificationCenter& center) { ASSERT_TRUE(status(center).has_value()); }
    // A timeout yields nullopt, which equals no status, so a comparison in a test then fails
    // instead of hanging.
    std::optional<NotificationAuthorizationStatus> status(UserNotificationCenter& center) {
        AwaitedAnswer<NotificationAuthorizationStatus> answer;
        center.authorizationStatus(answer.receiver());
        if (!spin([&] { return answer.has_value(); })) return std::nullopt;
        return *answer;
    }

    NotificationServer server;
    MainRunLoop loop;
};

} // namespace

TEST_F(CenterFixture, ShowsNotificationsWithTheirOwnIdentifiersAndSound) {
    FreedesktopNotificationCenter center(loop, nullptr, {server.address()});
    EXPECT_EQ(status(center), NotificationAuthorizationStatus::authorized);
    // The optional separates "not answered yet" from "answered with false", which a plain bool
    // could not do.
    std::optional<bool> granted;
    center.requestAuthorization({true, true}, [&](bool g) { granted = g; });
    ASSERT_TRUE(spin([&] { return granted.has_value(); }));
    EXPECT_TRUE(*granted);

    center.add({"focus-complete-A", "Focus complete", "Oak planted. Short Break is ready.", true, std::nullopt});
    center.add({"focus-complete-B", "Preset complete", "Reading finished after 4 focus rounds.", false, std::nullopt});
    // Same identifier again: the server is asked to replace what it showed for it.
    center.add({"focus-complete-A", "Focus complete", "again", true, std::nullopt});
    settle(center);
    auto shown = server.shown();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].application, "ORVANE");
    EXPECT_EQ(shown[0].identifier, "focus-complete-A");
    EXPECT_EQ(shown[0].title, "Focus complete");
    EXPECT_EQ(shown[0].body, "Oak planted. Short Break is ready.");
    EXPECT_EQ(shown[0].soundName, "message-new-instant");
    EXPECT_FALSE(shown[0].suppressesSound);
    EXPECT_EQ(shown[0].replaces, 0u);
    EXPECT_EQ(shown[1].identifier, "focus-complete-B");
    EXPECT_TRUE(shown[1].suppressesSound);
    EXPECT_EQ(shown[1].replaces, 0u);
    // The server returns its record count as the id, so the first A got 1 and B got 2. Expecting 1
    // here shows that the id is remembered per identifier and is not simply the latest one.
    EXPECT_EQ(shown[2].replaces, 1u);
}

TEST_F(CenterFixture, NotificationsNameTheProgramsLauncherAndShowItsIcon) {
    orvane::testing::TempDirectory resources;
    orvane::testing::ScopedResourceFolder folder(resources.path());
    FreedesktopNotificationCenter center(loop, nullptr, {server.address()});
    // Without the icon file: the name the installed icon theme knows.
    center.add({"plain", "Focus complete", "b", false, std::nullopt});
    // The first request has to be handled while the icon file is still absent. Without this wait
    // the file created below could already exist when the center looks for it.
    settle(center);
    auto icon = resources.path() / "icons/hicolor/128x128/apps/orvane.png";
    std::filesystem::create_directories(icon.parent_path());
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // next request. Its content is no real image; the test compares just the path.
    std::ofstream(icon) << "png";
    center.add({"with icon", "Focus complete", "b", false, std::nullopt});
    settle(center);
    auto shown = server.shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].icon, "orvane");
    EXPECT_EQ(shown[1].icon, "file://" + icon.string());
    for (const auto& s : shown) EXPECT_EQ(s.desktopEntry, "orvane");
}

TEST_F(CenterFixture, TriggeredRequestsGoToTheSchedulerWhoseRemindersAreShown) {
    auto scheduler = std::make_unique<FakeWeeklyReminderScheduler>(loop);
    // Ownership moves into the center below. This raw pointer is kept to fire reminders by hand
    // and must not be used after the center is gone.
    auto* reminders = scheduler.get();
    FreedesktopNotificationCenter center(loop, std::move(scheduler), {server.address()});
    center.add({"kestrune.reminder.2", "Ready to focus?", "Make your focus visible with a calm session.", false,
                WeeklyTrigger{2, 7, 30}});
    center.add({"kestrune.reminder.4", "Ready to focus?", "b", false, WeeklyTrigger{4, 7, 30}});
    center.removePendingRequests({"kestrune.reminder.4"});
    std::vector<NotificationRequest> pending;
    bool answered = false;
    center.pendingRequests([&](std::vector<NotificationRequest> list) {
        pending = std::move(list);
        answered = true;
    });
    ASSERT_TRUE(spin([&] { return answered; }));
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].identifier, "kestrune.reminder.2");
    EXPECT_TRUE(server.shown().empty());  // pending, not shown

    // Firing stands in for the weekly time being reached. The reminder then travels through the
    // center to the bus, hence the settle before the server is read.
    ASSERT_TRUE(reminders->fire("kestrune.reminder.2"));
    settle(center);
    ASSERT_EQ(server.shown().size(), 1u);
    EXPECT_EQ(server.shown()[0].title, "Ready to focus?");
    EXPECT_TRUE(server.shown()[0].suppressesSound);
}

TEST_F(CenterFixture, WithoutANotificationServerNotificationsAreDenied) {
    NotificationServer empty(false);  // a bus, but nobody serves notifications on it
    ASSERT_FALSE(empty.address().empty());
    FreedesktopNotificationCenter center(loop, nullptr, {empty.address()});
    EXPECT_EQ(status(center), NotificationAuthorizationStatus::denied);
    std::optional<bool> granted;
    center.requestAuthorization({}, [&](bool g) { granted = g; });
    ASSERT_TRUE(spin([&] { return granted.has_value(); }));
    EXPECT_FALSE(*granted);
    center.add({"focus-complete-C", "t", "b", true, std::nullopt});  // dropped without harm

    orvane::testing::TempDirectory temp;
    // Here the connection itself fails, as nothing listens at this path, whereas the bus above
    // could be reached but had no notification service. Both cases have to end as denied.
    FreedesktopNotificationCenter unreachable(loop, nullptr, {"unix:path=" + (temp / "no-bus").string()});
    EXPECT_EQ(status(unreachable), NotificationAuthorizationStatus::denied);
}

TEST_F(CenterFixture, AnswersAfterTheCenterIsGoneAreDropped) {
    bool called = false;
    {
        FreedesktopNotificationCenter center(loop, nullptr, {server.address()});
        // The loop is not turned inside this block, so an answer handed to it is still waiting
        // when the center is destroyed.
        center.authorizationStatus([&](NotificationAuthorizationStatus) { called = true; });
        center.add({"focus-complete-D", "t", "b", false, std::nullopt});
    }
    // The queued notification still went out before the center's thread ended.
    EXPECT_EQ(server.shown().size(), 1u);
    // This marker is posted after the center is gone, behind whatever was queued earlier. Once it
    // has run, a late answer that got through would have set called.
    bool drained = false;
    loop.post([&] { drained = true; });
    ASSERT_TRUE(spin([&] { return drained; }));
    EXPECT_FALSE(called);
}
