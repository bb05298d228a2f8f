/*
 * Checks how weekly reminders become systemd user timers, or in-process timers where no service
 * manager answers. A fake process runner records the systemctl calls and supplies their answers, a
 * temporary folder takes the unit files, and a manual loop provides the clock. Work given to the
 * scheduler runs inline except in the last test, so the order of commands is predictable. Tests
 * schedule or remove reminders, run the loop until idle, then compare calls, files, pending
 * requests and deliveries.
 */
#include "platform/foundation/Calendar.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/ProcessRunner.h"
#include "platform/notify/ReminderUnits.h"
#include "platform/notify/SystemdReminderScheduler.h"
#include "platform/runloop/ManualRunLoop.h"
#include "support/ProcessSettings.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>

using namespace orvane::platform;
using namespace orvane::platform::notify;
namespace fs = std::filesystem;

namespace {

// Weekdays count from Sunday as 1, so 2 is Monday and 6 is Friday, as the OnCalendar checks below
// show.
NotificationRequest reminder(int weekday, int hour = 7, int minute = 30) {
    return {"kestrune.reminder." + std::to_string(weekday), "Ready to focus?",
            "Make your focus visible with a calm session.", false, WeeklyTrigger{weekday, hour, minute}};
}

// Removal is asked for all seven days whatever was scheduled, so the tests also cover identifiers
// that have no timer.
std::vector<std::string> allSeven() {
    std::vector<std::string> ids;
    for (int d = 1; d <= 7; ++d) ids.push_back("kestrune.reminder." + std::to_string(d));
    return ids;
}

ProcessResult exited(int code, std::string out = "") {
    ProcessResult r;
    r.outcome = ProcessResult::Outcome::exited;
    r.exitCode = code;
    r.standardOutput = std::move(out);
    return r;
}

class SchedulerFixture : public ::testing::Test {
protected:
    SchedulerFixture() {
        // The answer is read from managerAnswer when the call is made, so a test can change it
        // after the fixture is built, as long as the scheduler has not asked yet. Other commands
        // succeed with no output.
        runner.handler = [this](const ProcessRequest& r) {
            if (r.arguments.size() == 2 && r.arguments[1] == "is-system-running") return managerAnswer;
            return exited(0);
        };
    }
    // Pins the calendar to UTC, so that 07:30 means the same instant on any machine and a week is
    // exactly 7 * 86400 seconds.
    orvane::testing::ScopedCalendar utc{Calendar("UTC")};

    std::unique_ptr<SystemdReminderScheduler> makeScheduler(fs::path directory = {}) {
        SystemdReminderScheduler::Options options;
        options.unitDirectory = directory.empty() ? units.path() : directory;
        // Running the work at once on the calling thread replaces the scheduler's own worker,
        // which keeps the recorded calls in a fixed order and needs no waiting.
        options.background = [](std::function<void()> work) { work(); };
        auto scheduler = std::make_unique<SystemdReminderScheduler>(loop, runner, options);
        scheduler->setDelivery([this](const NotificationRequest& r) {
            // The two vectors grow together: deliveredAt[i] is the loop time at which delivered[i]
            // arrived.
            delivered.push_back(r);
            deliveredAt.push_back(loop.clock().now());
        });
        return scheduler;
    }
    // Each systemctl call as one line, without the leading "--user".
    std::vector<std::string> calls() const {
        std::vector<std::string> lines;
        for (const auto& r : runner.requests) {
            EXPECT_EQ(r.executable, "systemctl");
            EXPECT_EQ(r.arguments.at(0), "--user");
            std::string line;
            // The index starts at 1 to leave out "--user", and the space is added from the second
            // word on, giving "enable --now kestrune.reminder.2.timer" with no leading blank.
            for (std::size_t i = 1; i < r.arguments.size(); ++i) line += (i > 1 ? " " : "") + r.arguments[i];
            lines.push_back(line);
        }
        return lines;
    }
    std::vector<NotificationRequest> pending(SystemdReminderScheduler& scheduler) {
        std::vector<NotificationRequest> list;
        // The callback writes to a local by reference, so the loop has to run until idle before
        // this method returns; otherwise the list would come back empty.
        scheduler.pending([&](std::vector<NotificationRequest> l) { list = std::move(l); });
        loop.runUntilIdle();
        return list;
    }
    std::set<std::string> files() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(units.path())) names.insert(entry.path().filename().string());
        return names;
    }

    ManualRunLoop loop;
    FakeProcessRunner runner;
    ProcessResult managerAnswer = exited(0, "running\n");
    orvane::testing::TempDirectory units;
    std::vector<NotificationRequest> delivered;
    std::vector<Date> deliveredAt;
};

} // namespace

TEST_F(SchedulerFixture, WritesOneTimerPerWeekdayAndRemovesThemAgain) {
    auto scheduler = makeScheduler();
    for (int day : {2, 4, 6}) scheduler->schedule(reminder(day));
    loop.runUntilIdle();
    EXPECT_EQ(scheduler->mode(), SystemdReminderScheduler::Mode::systemd);
    // The manager is probed once, then each reminder costs a reload and an enable: 1 + 3 * 2 = 7
    // calls. The reload comes first because systemd must read the new unit files before it can
    // enable them.
    EXPECT_EQ(calls(), (std::vector<std::string>{"is-system-running", "daemon-reload",
                                                 "enable --now kestrune.reminder.2.timer", "daemon-reload",
                                                 "enable --now kestrune.reminder.4.timer", "daemon-reload",
                                                 "enable --now kestrune.reminder.6.timer"}));
    // Exactly the units, no temporary files left beside them.
    EXPECT_EQ(files(), (std::set<std::string>{"kestrune.reminder.2.service", "kestrune.reminder.2.timer",
                                              "kestrune.reminder.4.service", "kestrune.reminder.4.timer",
                                              "kestrune.reminder.6.service", "kestrune.reminder.6.timer"}));
    auto timer = paths::readFile(units / "kestrune.reminder.2.timer").value();
    // The newlines at both ends make this match a whole line, so extra text on the OnCalendar line
    // would fail the test.
    EXPECT_NE(timer.find("\nOnCalendar=Mon *-*-* 07:30:00\n"), std::string::npos) << timer;
    EXPECT_NE(timer.find("\nWantedBy=timers.target\n"), std::string::npos);
    EXPECT_NE(paths::readFile(units / "kestrune.reminder.6.timer")->find("OnCalendar=Fri *-*-* 07:30:00"),
              std::string::npos);
    auto service = paths::readFile(units / "kestrune.reminder.4.service").value();
    // There are two layers of quoting: the double quotes are for systemd's command line, the
    // single quotes inside them make the text a GVariant string for gdbus. The icon argument is
    // built with the scheduler's own helpers because its value depends on where resources are
    // found.
    EXPECT_NE(service.find("\nExecStart=gdbus call --session --dest org.freedesktop.Notifications "
                           "--object-path /org/freedesktop/Notifications --method "
                           "org.freedesktop.Notifications.Notify \"'ORVANE'\" \"uint32 0\" " +
                           units::execStartLine({units::gvariantString(notificationIcon())}) +
                           " \"'Ready to focus?'\" \"'Make your focus visible with a calm session.'\""),
              std::string::npos)
        << service;
    EXPECT_NE(service.find("\nDescription=ORVANE reminder kestrune.reminder.4\n"), std::string::npos) << service;
    // Full equality shows that title, body, sound flag and trigger all survive, not just the
    // identifiers.
    EXPECT_EQ(pending(*scheduler), (std::vector<NotificationRequest>{reminder(2), reminder(4), reminder(6)}));

    runner.requests.clear();
    scheduler->remove(allSeven());
    loop.runUntilIdle();
    // The three existing timers are stopped in one call followed by one reload. Days 1, 3, 5 and 7
    // have no timer and are left out of the command.
    EXPECT_EQ(calls(), (std::vector<std::string>{
                           "disable --now kestrune.reminder.2.timer kestrune.reminder.4.timer kestrune.reminder.6.timer",
                           "daemon-reload"}));
    EXPECT_TRUE(files().empty());
    EXPECT_TRUE(pending(*scheduler).empty());

    // Nothing left to remove: systemctl is not bothered.
    runner.requests.clear();
    scheduler->remove(allSeven());
    loop.runUntilIdle();
    EXPECT_TRUE(calls().empty());
}

TEST_F(SchedulerFixture, ReplacingAReminderStopsItsOldTimerFirst) {
    auto scheduler = makeScheduler();
    scheduler->schedule(reminder(2));
    scheduler->schedule(reminder(2, 8, 5));
    loop.runUntilIdle();
    // The second request does not probe again. Its disable comes before the reload and the enable,
    // so the 07:30 timer is stopped before the one for 08:05 starts.
    EXPECT_EQ(calls(), (std::vector<std::string>{"is-system-running", "daemon-reload",
                                                 "enable --now kestrune.reminder.2.timer",
                                                 "disable --now kestrune.reminder.2.timer", "daemon-reload",
                                                 "enable --now kestrune.reminder.2.timer"}));
    EXPECT_EQ(pending(*scheduler), (std::vector<NotificationRequest>{reminder(2, 8, 5)}));
}

TEST_F(SchedulerFixture, WhetherAUserServiceManagerAnswers) {
    ProcessResult missing;
    missing.outcome = ProcessResult::Outcome::failedToStart;
    // The printed state decides, not the exit code: "degraded" and "starting" exit with 1 and
    // still count as a manager, while "offline" with the same code does not. Empty output and a
    // systemctl that cannot be started fall back to in-process timers.
    const std::vector<std::pair<ProcessResult, SystemdReminderScheduler::Mode>> cases = {
        {exited(0, "running\n"), SystemdReminderScheduler::Mode::systemd},
        {exited(1, "degraded\n"), SystemdReminderScheduler::Mode::systemd},  // a failed unit elsewhere
        {exited(1, "starting\n"), SystemdReminderScheduler::Mode::systemd},
        {exited(1, "offline\n"), SystemdReminderScheduler::Mode::inProcess},
        {exited(1, ""), SystemdReminderScheduler::Mode::inProcess},  // "Failed to connect to bus"
        {missing, SystemdReminderScheduler::Mode::inProcess},
    };
    for (const auto& [answer, mode] : cases) {
        managerAnswer = answer;
        // A fresh scheduler per case is needed because the mode is settled by the first probe and
        // then kept.
        auto scheduler = makeScheduler();
        EXPECT_EQ(scheduler->mode(), SystemdReminderScheduler::Mode::undecided);
        scheduler->schedule(reminder(3));
        loop.runUntilIdle();
        EXPECT_EQ(scheduler->mode(), mode) << answer.standardOutput;
        EXPECT_EQ(fs::exists(units / "kestrune.reminder.3.timer"), mode == SystemdReminderScheduler::Mode::systemd);
        // Clears the timer file, so that the existence check of the next case is not met by a
        // leftover from this one.
        scheduler->remove({"kestrune.reminder.3"});
        loop.runUntilIdle();
    }
}

TEST_F(SchedulerFixture, WithoutAServiceManagerRemindersFireInsideTheProgramEveryWeek) {
    managerAnswer = exited(1, "offline\n");
    // The file's content is no valid timer; its name alone has to be enough for remove() to delete
    // it, even though systemctl is not called.
    units.write("kestrune.reminder.3.timer", "left from a run that had a service manager");
    auto scheduler = makeScheduler();
    scheduler->schedule(reminder(2));
    scheduler->remove({"kestrune.reminder.3"});
    loop.runUntilIdle();
    EXPECT_EQ(calls(), std::vector<std::string>{"is-system-running"});
    EXPECT_TRUE(files().empty());  // the stale timer is gone too, so it cannot fire
    EXPECT_EQ(pending(*scheduler), std::vector<NotificationRequest>{reminder(2)});

    Date start = loop.clock().now();
    Date first = Calendar("UTC").nextDate(start, 2, 7, 30);
    // Stops one second short of the due time, and the next advance supplies that second. If the
    // reminder were due in 100 seconds, this would move 99 and then 1, catching an early delivery
    // as well as a late one.
    loop.advance(first - start - 1);
    EXPECT_TRUE(delivered.empty());
    loop.advance(1);
    ASSERT_EQ(delivered.size(), 1u);
    NotificationRequest shown = reminder(2);
    // The delivered request matches the scheduled one except that its trigger is gone, so the
    // expected value is built the same way.
    shown.trigger.reset();
    EXPECT_EQ(delivered[0], shown);
    EXPECT_EQ(deliveredAt[0], first);
    loop.advance(7 * 86400);
    ASSERT_EQ(delivered.size(), 2u);
    EXPECT_EQ(deliveredAt[1], first + 7 * 86400.0);

    scheduler->remove(allSeven());
    loop.runUntilIdle();
    // Two weeks would hold two more deliveries if the in-process timer had survived the removal.
    loop.advance(14 * 86400);
    EXPECT_EQ(delivered.size(), 2u);
    EXPECT_TRUE(pending(*scheduler).empty());
}

TEST_F(SchedulerFixture, IdentifiersThatAreNotPlainUnitNamesAreRefused) {
    auto scheduler = makeScheduler();
    // Identifiers become file names and systemctl arguments, so path separators, a leading dash or
    // dot, blanks and the empty name are turned down.
    for (const char* id : {"../escape", "a/b", "-now", ".hidden", "space d", ""})
        scheduler->schedule({id, "t", "b", false, WeeklyTrigger{2, 9, 0}});
    scheduler->schedule({"kestrune.reminder.9", "t", "b", false, std::nullopt});  // no trigger
    scheduler->remove({"../escape", "--all"});
    loop.runUntilIdle();
    // Not even the probe has run, which shows that refusal happens before any work is started.
    EXPECT_TRUE(runner.requests.empty());
    EXPECT_TRUE(files().empty());
}

TEST_F(SchedulerFixture, AUnitThatCannotBeWrittenIsNotEnabled) {
    // A regular file takes the place of the unit folder, so writing units below it fails. The
    // probe still runs, but neither reload nor enable may follow.
    auto blocker = units.write("not-a-folder", "a file where the unit folder should be");
    auto scheduler = makeScheduler(blocker);
    scheduler->schedule(reminder(2));
    loop.runUntilIdle();
    EXPECT_EQ(calls(), std::vector<std::string>{"is-system-running"});
}

TEST_F(SchedulerFixture, WorkAskedForBeforeTheSchedulerEndsIsFinished) {
    {
        SystemdReminderScheduler::Options options;
        options.unitDirectory = units.path();  // its own worker thread
        // No background function is set here, so the work may still be in progress when schedule()
        // returns. Leaving the block destroys the scheduler, which has to finish that work first;
        // the loop is not run at all.
        SystemdReminderScheduler scheduler(loop, runner, options);
        scheduler.schedule(reminder(5));
    }
    EXPECT_TRUE(fs::exists(units / "kestrune.reminder.5.timer"));
    // The three calls are the probe, the reload and the enable. Reading the list is fine here
    // because the worker has ended with the scheduler.
    EXPECT_EQ(runner.requests.size(), 3u);
}
