/*
 * Drives SystemFocusController with sessions, settings and a manual loop, and checks which
 * shortcut runs it asks for and what it publishes and stores. The recording runner notes requests
 * in a log shared with the fixture and answers with the errors and delays set there. The defaults
 * carry the settings and the engaged mark from one launch to the next, so a test stores what it
 * needs before launching. A session or a settings change only starts a switch; its result shows
 * after the loop has run.
 */
#include "focusmode/SystemFocusController.h"

#include "RecordingShortcutRunner.h"
#include "focusmode/NoopShortcutRunner.h"
#include "platform/foundation/UserDefaults.h"

#include <gtest/gtest.h>

namespace system_focus_controller_test {

using namespace orvane;
using orvane::testing::RecordingShortcutRunner;
using orvane::testing::ShortcutRunnerLog;
using ShortcutRun = ShortcutRunnerLog::Run;
using Source = SystemFocusSettings::Source;

namespace {

const std::string settingsKey(SystemFocusSettings::settingsDefaultsKey);
// A flag that outlives the controller: a launch that finds it true begins by getting the Focus
// off.
const std::string engagedKey(SystemFocusSettings::engagedDefaultsKey);

// Sets only the kind and the status and leaves the other fields at their defaults, as these tests
// vary nothing else.
FocusSession session(SessionKind kind, SessionStatus status) {
    FocusSession s;
    s.kind = kind;
    s.status = status;
    return s;
}
const FocusSession runningFocus = session(SessionKind::focus, SessionStatus::running);
const FocusSession pausedFocus = session(SessionKind::focus, SessionStatus::paused);

// The program's own shortcut is one name, told on or off by its input. A custom pair is the
// opposite: two names, run without input.
const ShortcutRun focusOn{"ORVANE Focus", "on"};
const ShortcutRun focusOff{"ORVANE Focus", "off"};

struct ControllerFixture : ::testing::Test {
    platform::ManualRunLoop loop;
    platform::UserDefaults defaults;
    // Refers to the loop, so it is declared after it. Shared ownership keeps the log and its
    // pending timers alive when a controller and its runner are destroyed, so late answers still
    // come and runs add up across launches.
    std::shared_ptr<ShortcutRunnerLog> log = std::make_shared<ShortcutRunnerLog>(loop);
    std::unique_ptr<SystemFocusController> focus;
    int announcements = 0;
    platform::Subscription announced;

    // Writes the stored form past any controller, so it has to come before the launch that is to
    // find it.
    void store(const SystemFocusSettings& settings) { defaults.setData(settingsKey, settings.storedData()); }

    // Starts a controller on the same log and defaults, as a restart of the program would. The
    // assignment destroys the previous controller, so references returned by earlier launches must
    // not be used afterwards. Announcements are counted only from after construction.
    SystemFocusController& launch() {
        focus = std::make_unique<SystemFocusController>(std::make_unique<RecordingShortcutRunner>(log), &defaults,
                                                        nullptr, 2, &loop);
        announced = focus->objectWillChange.connect([this] { ++announcements; });
        return *focus;
    }
    SystemFocusController& launchEnabled() {
        store({true, Source::orvane, {}, {}});
        return launch();
    }
    // No value means that the mark is not stored, which differs from false, left behind by a
    // switch-off.
    std::optional<bool> engaged() const { return defaults.boolValue(engagedKey); }
};

} // namespace

TEST_F(ControllerFixture, ARunningFocusSwitchesTheFocusOnAndPausingSwitchesItOff) {
    auto& c = launchEnabled();
    c.sessionDidChange(runningFocus);
    loop.runUntilIdle();
    EXPECT_EQ(log->runs, std::vector<ShortcutRun>{focusOn});
    EXPECT_TRUE(c.isFocusOn().get());
    EXPECT_EQ(engaged(), true);
    // The worker lasts only while a switch is under way; once it has ended and nothing else is
    // wanted, it is gone.
    EXPECT_FALSE(c.hasWorker());

    // Another tick of the same running session wants nothing new.
    c.sessionDidChange(runningFocus);
    loop.runUntilIdle();
    EXPECT_EQ(log->runs.size(), 1u);

    // The loop runs after each of these two changes, so both are carried out. Without a turn in
    // between they could cancel out, as the test of slow runs shows.
    c.sessionDidChange(pausedFocus);
    loop.runUntilIdle();
    c.sessionDidChange(runningFocus);
    loop.runUntilIdle();
    EXPECT_EQ(log->runs, (std::vector<ShortcutRun>{focusOn, focusOff, focusOn}));

    // Breaks, finished and cancelled sessions and no session all want it off.
    for (auto other : {session(SessionKind::shortBreak, SessionStatus::running),
                       session(SessionKind::longBreak, SessionStatus::running),
                       session(SessionKind::focus, SessionStatus::completed),
                       session(SessionKind::focus, SessionStatus::cancelled)}) {
        // Goes back to on first, so that the off state checked below comes from the other session
        // and is not left over from the round before.
        c.sessionDidChange(runningFocus);
        loop.runUntilIdle();
        c.sessionDidChange(other);
        loop.runUntilIdle();
        EXPECT_FALSE(c.isFocusOn().get());
    }
    c.sessionDidChange(runningFocus);
    loop.runUntilIdle();
    c.sessionDidChange(std::nullopt);
    loop.runUntilIdle();
    EXPECT_FALSE(c.isFocusOn().get());
    EXPECT_EQ(engaged(), false);
}

TEST_F(ControllerFixture, EveryChangeOfPublishedStateIsAnnouncedFirst) {
    auto& c = launchEnabled();
    std::vector<bool> focusOnWhenAnnounced;
    auto watch = c.objectWillChange.connect([&] { focusOnWhenAnnounced.push_back(c.isFocusOn().get()); });
    c.sessionDidChange(runningFocus);
    loop.runUntilIdle();
    ASSERT_FALSE(focusOnWhenAnnounced.empty());
    EXPECT_FALSE(focusOnWhenAnnounced.back());  // told before the value changed
    int before = announcements;
    c.updateSettings({false, Source::orvane, {}, {}});
    EXPECT_GT(announcements, before);
    // Lets the switch-off finish here, so that its announcements do not mix with the three counted
    // below.
    loop.runUntilIdle();
    before = announcements;
    log->shortcuts = {"ORVANE Focus"};
    c.refreshShortcuts();
    loop.runUntilIdle();
    // Loading on, the list, loading off.
    EXPECT_EQ(announcements - before, 3);
}

// The first run takes 5 s. Pause and resume arrive after 1 s, while it is under way, and at its
// end the wish is on again, which is what the run brought about, so no second run follows.
TEST_F(ControllerFixture, WishesDuringASlowRunAreCoalesced) {
    auto& c = launchEnabled();
    log->runSeconds = 5;
    c.sessionDidChange(runningFocus);
    loop.advance(1);
    c.sessionDidChange(pausedFocus);
    c.sessionDidChange(runningFocus);
    EXPECT_TRUE(c.hasWorker());
    loop.advance(10);
    EXPECT_EQ(log->runs, std::vector<ShortcutRun>{focusOn});
    EXPECT_TRUE(c.isFocusOn().get());
    EXPECT_FALSE(c.hasWorker());

    // Off and back on during one off run: only the state wanted at its end is pursued.
    c.sessionDidChange(pausedFocus);
    loop.advance(1);
    c.sessionDidChange(runningFocus);
    c.sessionDidChange(pausedFocus);
    c.sessionDidChange(runningFocus);
    // The off run ends with on as the latest wish, so exactly one on run follows it. The wishes in
    // between leave no trace in the log.
    loop.advance(10);
    EXPECT_EQ(log->runs, (std::vector<ShortcutRun>{focusOn, focusOff, focusOn}));
}

TEST_F(ControllerFixture, AFailedSwitchIsWordedAndNotRetried) {
    struct Case {
        ShortcutRunError error;
        const char* sentence;
    };
    // An error that brings its own text has it appended to the usual sentence; without one the
    // sentence stands alone.
    const Case cases[] = {
        {ShortcutRunError::missingShortcut, "The Shortcut \u201CORVANE Focus\u201D wasn't found. Check its name in Shortcuts."},
        {ShortcutRunError::timedOut, "The Shortcut \u201CORVANE Focus\u201D didn't finish in time."},
        {ShortcutRunError::failed, "The Shortcut \u201CORVANE Focus\u201D couldn't run."},
        {ShortcutRunError(ShortcutRunError::failed, "The saved desktop settings in /x.json cannot be used: it is empty."),
         "The Shortcut \u201CORVANE Focus\u201D couldn't run. The saved desktop settings in /x.json cannot be used: it is empty."},
    };
    for (const auto& k : cases) {
        log->runs.clear();
        log->runError = k.error;
        // The round before ended with the Focus on and this mark true. Left in place, it would
        // make the next launch ask for an off run and spoil the count of runs.
        defaults.remove(engagedKey);
        auto& c = launchEnabled();
        c.sessionDidChange(runningFocus);
        // A minute of loop time would bring out a delayed retry, if there were one.
        loop.advance(60);
        EXPECT_EQ(c.errorMessage().get(), k.sentence);
        EXPECT_FALSE(c.isFocusOn().get());
        EXPECT_EQ(log->runs.size(), 1u);
        // Editing something that leaves the wish as it was does not retry either.
        c.updateSettings({true, Source::orvane, "Spare", {}});
        loop.advance(60);
        EXPECT_EQ(log->runs.size(), 1u);

        // A new wish runs again, and a success clears the sentence.
        log->runError.reset();
        // The Focus never came on, so the pause needs no run, but it does change the wish. The
        // resume is then a new wish for on and adds the second run.
        c.sessionDidChange(pausedFocus);
        c.sessionDidChange(runningFocus);
        loop.runUntilIdle();
        EXPECT_EQ(log->runs.size(), 2u);
        EXPECT_FALSE(c.errorMessage().get());
    }
}

TEST_F(ControllerFixture, CustomShortcutsRunWithoutInputAndAnIncompletePairWantsOff) {
    store({true, Source::custom, "Work On", "Work Off"});
    auto& c = launch();
    c.sessionDidChange(runningFocus);
    loop.runUntilIdle();
    c.sessionDidChange(pausedFocus);
    loop.runUntilIdle();
    EXPECT_EQ(log->runs, (std::vector<ShortcutRun>{{"Work On", std::nullopt}, {"Work Off", std::nullopt}}));

    // Only a turn-on name: always off, and a Focus believed on is marked off without a run.
    log->runs.clear();
    // Makes the next launch look like one after a session that ended with the Focus on. The pair
    // stored below has no turn-off name, so there is no shortcut to run for it.
    defaults.set(engagedKey, true);
    store({true, Source::custom, "Work On", {}});
    auto& d = launch();
    EXPECT_FALSE(d.desiredFocusState());
    loop.runUntilIdle();
    d.sessionDidChange(runningFocus);
    loop.runUntilIdle();
    EXPECT_TRUE(log->runs.empty());
    EXPECT_FALSE(d.isFocusOn().get());
    EXPECT_EQ(engaged(), false);
    EXPECT_FALSE(d.errorMessage().get());
}

// No settings are stored, so the feature is off by default. The mark alone makes the constructor
// ask for the off run, through the program's own shortcut.
TEST_F(ControllerFixture, ALaunchAfterTheFocusWasLeftOnSwitchesItOff) {
    defaults.set(engagedKey, true);
    auto& c = launch();
    EXPECT_EQ(log->runs, std::vector<ShortcutRun>{focusOff});  // during construction, with no session
    EXPECT_TRUE(c.hasWorker());
    loop.runUntilIdle();
    EXPECT_FALSE(c.isFocusOn().get());
    EXPECT_EQ(engaged(), false);

    // With the runner that runs nothing, the off switch succeeds at once.
    defaults.set(engagedKey, true);
    SystemFocusController noop(std::make_unique<NoopShortcutRunner>(&loop), &defaults, nullptr, 2, &loop);
    // The answer comes on a later turn of the loop, so the state taken from the mark still shows
    // here.
    EXPECT_TRUE(noop.isFocusOn().get());
    loop.runUntilIdle();
    EXPECT_FALSE(noop.isFocusOn().get());
    EXPECT_EQ(engaged(), false);
}

TEST_F(ControllerFixture, UpdatingSettings) {
    // Makes the first switch fail, so that there is an error sentence whose staying or clearing
    // can be watched below.
    log->runError = ShortcutRunError::failed;
    store({true, Source::custom, "Work On", "Work Off"});
    auto& c = launch();
    c.sessionDidChange(runningFocus);
    loop.runUntilIdle();
    ASSERT_TRUE(c.errorMessage().get());
    log->runError.reset();

    // Equal after normalisation: nothing is stored, nothing cleared, nothing announced.
    defaults.remove(settingsKey);
    int before = announcements;
    c.updateSettings({true, Source::custom, "  Work On\n", "Work Off "});
    EXPECT_TRUE(c.errorMessage().get());
    // The key was removed just before the update, so its absence shows that nothing was written.
    EXPECT_FALSE(defaults.contains(settingsKey));
    EXPECT_EQ(announcements, before);

    // A real change is normalised, stored and clears the error. The wish stays on, so the failed
    // switch is not retried.
    c.updateSettings({true, Source::custom, " Deep On ", "Deep Off"});
    EXPECT_EQ(c.settings().get(), (SystemFocusSettings{true, Source::custom, "Deep On", "Deep Off"}));
    EXPECT_FALSE(c.errorMessage().get());
    // The stored document reads back as the published settings, with the trimmed names.
    EXPECT_EQ(SystemFocusSettings::fromStoredData(defaults.dataValue(settingsKey)), c.settings().get());
    loop.runUntilIdle();
    EXPECT_EQ(log->runs.size(), 1u);

    // An incomplete pair wants it off, the program's shortcut on again, a switched-off feature off.
    c.updateSettings({true, Source::custom, "Deep On", {}});
    // Normalising switches isEnabled off when a custom pair lacks a name, so the next update has
    // to pass true again to enable the feature.
    EXPECT_FALSE(c.settings().get().isEnabled);
    loop.runUntilIdle();
    c.updateSettings({true, Source::orvane, {}, {}});
    loop.runUntilIdle();
    EXPECT_EQ(log->runs.back(), focusOn);
    EXPECT_TRUE(c.isFocusOn().get());
    c.updateSettings({false, Source::orvane, {}, {}});
    loop.runUntilIdle();
    EXPECT_EQ(log->runs.back(), focusOff);
    EXPECT_FALSE(c.isFocusOn().get());
}

// The off run takes 20 s against a budget of 3 s. The answer is still missing at 2.9 s, is there
// at 3.1 s, and was given at 3 s exactly.
TEST_F(ControllerFixture, ShutDownWaitsForTheOffSwitchAtMostItsBudget) {
    auto& c = launchEnabled();
    c.sessionDidChange(runningFocus);
    loop.runUntilIdle();
    ASSERT_TRUE(c.isFocusOn().get());

    log->runSeconds = 20;  // an off switch that hangs
    double started = loop.clock().monotonic();
    std::optional<double> answeredAfter;
    int answers = 0;
    c.shutDown(3, [&] {
        ++answers;
        answeredAfter = loop.clock().monotonic() - started;
    });
    // The off run is asked for inside the call, without waiting for the loop.
    EXPECT_EQ(log->runs.back(), focusOff);
    loop.advance(2.9);
    EXPECT_EQ(answers, 0);
    loop.advance(0.2);
    EXPECT_EQ(answers, 1);
    EXPECT_DOUBLE_EQ(*answeredAfter, 3);
    // The budget limits the waiting, not the switch: the run goes on, and the Focus counts as on
    // until it ends.
    EXPECT_TRUE(c.hasWorker());
    EXPECT_TRUE(c.isFocusOn().get());

    // The switch still finishes, answers nothing more, and no later session turns the Focus on.
    loop.advance(20);
    EXPECT_EQ(answers, 1);
    EXPECT_FALSE(c.isFocusOn().get());
    c.sessionDidChange(pausedFocus);
    c.sessionDidChange(runningFocus);
    loop.advance(60);
    // One on run from before the shutdown and the off run it caused; the resumed session added
    // none.
    EXPECT_EQ(log->runs.size(), 2u);
    EXPECT_TRUE(c.isShuttingDown());
}

TEST_F(ControllerFixture, ShutDownAnswersWhenTheSwitchEndsOrAtOnce) {
    auto& c = launchEnabled();
    c.sessionDidChange(runningFocus);
    loop.runUntilIdle();
    log->runSeconds = 1;
    int answers = 0;
    c.shutDown(3, [&] { ++answers; });
    loop.advance(1);
    EXPECT_EQ(answers, 1);
    EXPECT_FALSE(c.isFocusOn().get());
    // Goes past the 3 s budget, to show that its end does not answer a second time after the
    // switch did at 1 s.
    loop.advance(5);
    EXPECT_EQ(answers, 1);

    // Nothing running and the Focus off: answered inside the call.
    auto& idle = launch();
    // The switch-off above left the mark false, so this launch starts with nothing to undo.
    int idleAnswers = 0;
    idle.shutDown(3, [&] { ++idleAnswers; });
    EXPECT_EQ(idleAnswers, 1);
    EXPECT_FALSE(idle.hasWorker());
}

// The switch and the listing are both unanswered when the controller goes. The log outlives it, so
// the answers still arrive, the run's after 5 s, and have to find the controller gone instead of
// touching it.
TEST_F(ControllerFixture, AnswersForAControllerThatIsGoneDoNothing) {
    auto& c = launchEnabled();
    log->runSeconds = 5;
    c.sessionDidChange(runningFocus);
    c.refreshShortcuts();
    focus.reset();
    loop.advance(10);
    // Had the run's answer been taken, the mark would be stored as true.
    EXPECT_EQ(engaged(), std::nullopt);
}

} // namespace system_focus_controller_test
