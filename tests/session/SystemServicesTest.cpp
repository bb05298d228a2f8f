/*
 * Drives completion notifications, completion sounds and weekly reminders through fakes, so no
 * desktop is needed. A run loop turned by hand stands between a call and its result: a test acts,
 * drains the loop and then reads what the fakes recorded. The reminder tests let the systemd
 * scheduler write unit files into a temporary folder, while a center of their own holds back
 * permission answers. That lets a test place a second settings update between a question and its
 * answer.
 */
#include "platform/foundation/Calendar.h"
#include "platform/foundation/ProcessRunner.h"
#include "platform/foundation/UUID.h"
#include "platform/notify/FakeUserNotificationCenter.h"
#include "platform/notify/SystemdReminderScheduler.h"
#include "platform/runloop/ManualRunLoop.h"
#include "platform/sound/FakeSoundPlayer.h"
#include "session/SystemCompletionNotificationCenter.h"
#include "session/SystemCompletionSoundPlayer.h"
#include "session/SystemFocusCompletionFeedback.h"
#include "session/SystemFocusReminderScheduler.h"
#include "support/ProcessSettings.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <set>

namespace orvane {
namespace {

namespace fs = std::filesystem;
namespace notify = platform::notify;
using Sound = SystemCompletionSoundPlayer::Sound;

// Two completions in a row must both be delivered, under different identifiers, so that the second
// cannot take the place of the first.
TEST(SystemCompletionNotificationCenter, EveryCompletionIsASeparateNotification) {
    platform::ManualRunLoop loop;
    auto desktop = std::make_shared<notify::FakeUserNotificationCenter>(loop);
    SystemFocusCompletionFeedback feedback(std::make_shared<SystemCompletionNotificationCenter>(desktop),
                                           std::make_unique<SystemCompletionSoundPlayer>(
                                               std::make_shared<platform::sound::FakeSoundPlayer>(), fs::path("/nowhere")));
    feedback.focusCompleted("Oak", "Short Break", false);
    feedback.focusCompleted("Birch", "Long Break", false);
    loop.runUntilIdle();

    ASSERT_EQ(desktop->delivered.size(), 2u);
    EXPECT_NE(desktop->delivered[0].identifier, desktop->delivered[1].identifier);
    for (const auto& request : desktop->delivered) {
        EXPECT_EQ(request.identifier.rfind("focus-complete-", 0), 0u);
        // The prefix has 15 characters, so the text from index 15 on must be a complete UUID.
        EXPECT_TRUE(platform::UUID::parse(request.identifier.substr(15)));
        // A completion has no schedule, unlike the reminders further down, which carry a weekly
        // trigger.
        EXPECT_FALSE(request.trigger);
        EXPECT_TRUE(request.playsDefaultSound);
    }
    EXPECT_EQ(desktop->delivered[1].body, "Birch planted. Long Break is ready.");
}

TEST(SystemCompletionNotificationCenter, PermissionIsAskedForAlertsAndSoundsWhileUndecided) {
    platform::ManualRunLoop loop;
    auto desktop = std::make_shared<notify::FakeUserNotificationCenter>(loop);
    desktop->status = notify::NotificationAuthorizationStatus::notDetermined;
    SystemFocusCompletionFeedback feedback(std::make_shared<SystemCompletionNotificationCenter>(desktop),
                                           std::make_unique<SystemCompletionSoundPlayer>(
                                               std::make_shared<platform::sound::FakeSoundPlayer>(), fs::path("/nowhere")));
    feedback.prepare();
    // This second call comes before the loop has run, and still only one request may reach the
    // desktop.
    feedback.prepare();
    loop.runUntilIdle();
    ASSERT_EQ(desktop->authorizationRequests.size(), 1u);
    EXPECT_EQ(desktop->authorizationRequests[0], (notify::AuthorizationOptions{true, true}));
}

// Members are built in the order they are declared, so the folder and the fake player exist before
// the sound player that takes them. The folder is empty at that point; tests write their files
// later, which works because a file is looked for when its sound is played.
struct SoundFiles : ::testing::Test {
    testing::TempDirectory resources;
    std::shared_ptr<platform::sound::FakeSoundPlayer> player = std::make_shared<platform::sound::FakeSoundPlayer>();
    SystemCompletionSoundPlayer sounds{player, resources.path()};
};

TEST_F(SoundFiles, SoundsComeFromTheResourcesOnceAndRestartWhenPlayedAgain) {
    // One file lies directly in the resource folder and the other under Resources/Sounds, so both
    // places must be searched.
    resources.write("kestrune-completion.wav", "RIFF");
    resources.write("Resources/Sounds/kestrune-gentle-chime.wav", "RIFF");
    sounds.playCompletion();
    sounds.playChime();
    sounds.playChime();
    EXPECT_EQ(player->played, (std::vector<std::string>{"kestrune-completion", "kestrune-gentle-chime",
                                                        "kestrune-gentle-chime"}));
    // Three plays but two loads: the second chime reuses the loaded sound, and is stopped first so
    // that it starts from its beginning.
    EXPECT_EQ(player->loads, (std::vector<std::string>{"kestrune-completion", "kestrune-gentle-chime"}));
    EXPECT_EQ(player->stopped.back(), "kestrune-gentle-chime");
    EXPECT_EQ(sounds.cache(), (std::set<Sound>{Sound::completion, Sound::chime}));
}

// Two kinds of failure end the same way: the chime and completion files do not exist, and the
// alarm file exists but the player refuses it. Each sound has its own desktop substitute, Tink,
// Ping or Glass.
TEST_F(SoundFiles, AMissingOrUnreadableFileFallsBackToTheDesktopSoundEveryTime) {
    auto broken = resources.write("kestrune-nag-alarm.wav", "not a sound");
    player->unreadable.insert(broken);
    sounds.playChime();
    sounds.playNagAlarm();
    sounds.playNagAlarm();
    sounds.playCompletion();
    EXPECT_EQ(player->systemPlayed, (std::vector<std::string>{"Tink", "Ping", "Ping", "Glass"}));
    // A failed load is not remembered, so each of the two alarm plays tries the file again and a
    // file repaired in between would be picked up.
    EXPECT_EQ(std::count(player->loads.begin(), player->loads.end(), "kestrune-nag-alarm"), 2);
    EXPECT_TRUE(sounds.cache().empty());
}

// The raw value is the file name without its extension, so a name that still ends in .wav gives no
// sound.
TEST(SystemCompletionSoundPlayer, RawValues) {
    EXPECT_EQ(SystemCompletionSoundPlayer::rawValue(Sound::chime), "kestrune-gentle-chime");
    EXPECT_EQ(SystemCompletionSoundPlayer::soundFromRawValue("kestrune-nag-alarm"), Sound::nag);
    EXPECT_FALSE(SystemCompletionSoundPlayer::soundFromRawValue("kestrune-completion.wav"));
}

// The desktop's notification center with its answers held back until the test gives them, and its
// weekly reminders written as systemd user units into a folder of the test's own.
class UnitWritingCenter final : public notify::UserNotificationCenter {
public:
    UnitWritingCenter(platform::ManualRunLoop& loop, const fs::path& unitDirectory) : loop_(loop) {
        // Whatever command the scheduler asks for, it gets exit code 0 and the same output, so no
        // process is started and the unit files alone decide the tests.
        processes.handler = [](const platform::ProcessRequest&) {
            platform::ProcessResult result;
            result.outcome = platform::ProcessResult::Outcome::exited;
            result.exitCode = 0;
            result.standardOutput = "running\n";
            return result;
        };
        notify::SystemdReminderScheduler::Options options;
        options.unitDirectory = unitDirectory;
        // Runs background work at once on the calling thread, so no other thread can still be
        // writing when a test lists the folder.
        options.background = [](std::function<void()> work) { work(); };
        units = std::make_unique<notify::SystemdReminderScheduler>(loop, processes, options);
    }

    notify::NotificationAuthorizationStatus status = notify::NotificationAuthorizationStatus::authorized;
    int authorizationRequests = 0;

    // The status is read when the answer is given, not when the question is asked, so a test must
    // leave it unchanged until answerPending has run.
    void authorizationStatus(std::function<void(notify::NotificationAuthorizationStatus)> completion) override {
        held_.push_back([this, completion] { completion(status); });
    }
    // The count goes up as soon as permission is asked for, but the grant waits in the same queue
    // as the status answers. Granting does not change the status field.
    void requestAuthorization(notify::AuthorizationOptions, std::function<void(bool)> completion) override {
        ++authorizationRequests;
        held_.push_back([completion] { completion(true); });
    }
    // Only permission answers are held back; adding, removing and listing go straight to the
    // scheduler.
    void add(notify::NotificationRequest request) override { units->schedule(std::move(request)); }
    void removePendingRequests(std::vector<std::string> identifiers) override { units->remove(std::move(identifiers)); }
    void pendingRequests(std::function<void(std::vector<notify::NotificationRequest>)> completion) override {
        units->pending(std::move(completion));
    }

    // Gives the answers in the order they were asked for. Each is taken off the queue before it is
    // called, because an answer may lead to a new question that is appended meanwhile; the loop
    // goes on until none is left. Only then does the run loop finish what the scheduler has
    // posted.
    void answerPending() {
        while (!held_.empty()) {
            auto give = std::move(held_.front());
            held_.pop_front();
            give();
        }
        loop_.runUntilIdle();
    }

    // Declared before the scheduler that uses it, so it is destroyed after it.
    platform::FakeProcessRunner processes;
    std::unique_ptr<notify::SystemdReminderScheduler> units;

private:
    platform::ManualRunLoop& loop_;
    std::deque<std::function<void()>> held_;
};

struct Reminders : ::testing::Test {
    platform::ManualRunLoop loop;
    testing::TempDirectory folder;
    std::shared_ptr<UnitWritingCenter> center = std::make_shared<UnitWritingCenter>(loop, folder.path());
    SystemFocusReminderScheduler scheduler{center};

    testing::ScopedCalendar utc{platform::Calendar("UTC")};

    // The folder is listed in no fixed order, so the names go into a set; other files, such as
    // service units, are left out.
    std::set<std::string> timers() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder.path()))
            if (entry.path().extension() == ".timer") names.insert(entry.path().filename().string());
        return names;
    }
    std::vector<notify::NotificationRequest> pending() {
        std::vector<notify::NotificationRequest> list;
        center->pendingRequests([&](std::vector<notify::NotificationRequest> l) { list = std::move(l); });
        // The callback writes to a local list, so the loop has to be drained before the list is
        // returned.
        loop.runUntilIdle();
        return list;
    }
};

TEST_F(Reminders, OneReminderPerChosenWeekday) {
    // Weekday 9 does not exist and is dropped without disturbing the others, which leaves 2, 4 and
    // 6.
    scheduler.update(FocusReminderSettings{true, 7, 30, {6, 2, 4, 9}}, false);
    center->answerPending();
    EXPECT_EQ(timers(), (std::set<std::string>{"kestrune.reminder.2.timer", "kestrune.reminder.4.timer",
                                               "kestrune.reminder.6.timer"}));
    auto list = pending();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].title, "Ready to focus?");
    EXPECT_EQ(list[0].body, "Make your focus visible with a calm session.");
    EXPECT_FALSE(list[0].playsDefaultSound);
    EXPECT_EQ(list[2].trigger, (notify::WeeklyTrigger{6, 7, 30}));
    EXPECT_EQ(center->authorizationRequests, 0);

    // An update replaces the whole schedule: choosing only weekday 4 removes the timers for 2 and
    // 6.
    scheduler.update(FocusReminderSettings{true, 7, 30, {4}}, false);
    center->answerPending();
    EXPECT_EQ(timers(), std::set<std::string>{"kestrune.reminder.4.timer"});
    // Weekday 4 is still chosen here, but the switch is off, and that alone clears everything.
    scheduler.update(FocusReminderSettings{false, 7, 30, {4}}, false);
    center->answerPending();
    EXPECT_TRUE(timers().empty());
}

TEST_F(Reminders, NothingIsScheduledWithoutPermission) {
    for (auto status : {notify::NotificationAuthorizationStatus::notDetermined, notify::NotificationAuthorizationStatus::denied,
                        notify::NotificationAuthorizationStatus::ephemeral}) {
        center->status = status;
        // The last argument says whether the user may be asked. With false, even an undecided
        // status leads to no request.
        scheduler.update(FocusReminderSettings{true, 9, 0, {2, 3}}, false);
        center->answerPending();
        EXPECT_TRUE(timers().empty());
    }
    EXPECT_EQ(center->authorizationRequests, 0);
    scheduler.update(FocusReminderSettings{true, 9, 0, {}}, true);
    EXPECT_EQ(center->authorizationRequests, 0);   // no weekday: nothing to ask for
}

// Both updates are made before any answer is given. The first one's grant then arrives late and
// must not bring back timers that the second has switched off.
TEST_F(Reminders, SwitchingOffWhileThePermissionAnswerIsOutLeavesNone) {
    center->status = notify::NotificationAuthorizationStatus::notDetermined;
    scheduler.update(FocusReminderSettings{true, 8, 0, {2, 3, 4, 5, 6}}, true);
    scheduler.update(FocusReminderSettings{false, 8, 0, {2, 3, 4, 5, 6}}, false);
    center->answerPending();   // the earlier request is granted only now
    EXPECT_EQ(center->authorizationRequests, 1);
    EXPECT_TRUE(timers().empty());
    EXPECT_TRUE(pending().empty());

    // An earlier update overtaken by a later one that is still on: only the later settings count.
    center->status = notify::NotificationAuthorizationStatus::authorized;
    // Both updates would be permitted, so only their order can decide: weekday 3 stays and weekday
    // 2 must not appear.
    scheduler.update(FocusReminderSettings{true, 8, 0, {2}}, true);
    scheduler.update(FocusReminderSettings{true, 9, 15, {3}}, false);
    center->answerPending();
    EXPECT_EQ(timers(), std::set<std::string>{"kestrune.reminder.3.timer"});
}

} // namespace
} // namespace orvane
