/*
 * Covers how the controller gets its Shortcut installed, found and tried out. Installing opens the
 * shipped document and then lists the user's shortcuts every two seconds until the Shortcut
 * appears or 45 listings have passed. Finding it switches the feature on, stores the settings and
 * serves a session already running. A manual run loop supplies the time and a recording runner
 * logs the listings and runs, so tests call launch, start an action, advance the loop and compare
 * counts.
 */
#include "focusmode/SystemFocusController.h"

#include "RecordingShortcutRunner.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/shortcuts/ShortcutFolder.h"
#include "support/ProcessSettings.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>

namespace focus_shortcut_setup_test {

using namespace orvane;
using orvane::testing::RecordingShortcutRunner;
using orvane::testing::ShortcutRunnerLog;
using ShortcutRun = ShortcutRunnerLog::Run;
using Source = SystemFocusSettings::Source;

namespace {

const std::string settingsKey(SystemFocusSettings::settingsDefaultsKey);
const char* shortcutDocument = R"({"format": "orvane-shortcut", "action": "doNotDisturb"})";

// A default-constructed session counts as running, which is enough for the controller to turn
// Focus on.
FocusSession runningFocus() { return FocusSession{}; }

// The controller is declared last and so destroyed first, while the loop, the defaults and the
// list its opener writes to still exist.
struct SetupFixture : ::testing::Test {
    platform::ManualRunLoop loop;
    platform::UserDefaults defaults;
    // Shared with the runner that the controller owns, so a test can script results and read the
    // log from outside.
    std::shared_ptr<ShortcutRunnerLog> log = std::make_shared<ShortcutRunnerLog>(loop);
    orvane::testing::TempDirectory resources;
    orvane::testing::ScopedResourceFolder resourceFolder{resources.path()};
    std::vector<std::filesystem::path> opened;
    // The opener reads this at the time of the call, so a test may change it after launch.
    bool openSucceeds = true;
    std::unique_ptr<SystemFocusController> focus;

    SetupFixture() { resources.write("Resources/Shortcuts/ORVANE Focus.shortcut", shortcutDocument); }

    // Builds the controller from the current defaults, so stored settings must be in place before
    // the call. Calling it again replaces the previous controller, and references to that one
    // become invalid.
    SystemFocusController& launch() {
        auto open = [this](const std::filesystem::path& file) {
            opened.push_back(file);
            return openSucceeds;
        };
        focus = std::make_unique<SystemFocusController>(std::make_unique<RecordingShortcutRunner>(log), &defaults,
                                                        open, 2, &loop);
        return *focus;
    }
};

} // namespace

TEST_F(SetupFixture, AnAddedShortcutIsFoundSwitchesTheFeatureOnAndServesTheRunningSession) {
    auto& c = launch();
    c.sessionDidChange(runningFocus());
    loop.runUntilIdle();
    // The feature is still off, so a session starting runs no shortcut.
    EXPECT_TRUE(log->runs.empty());

    c.installShortcut();
    EXPECT_EQ(opened, std::vector<std::filesystem::path>{resources / "Resources/Shortcuts/ORVANE Focus.shortcut"});
    EXPECT_TRUE(c.isAwaitingInstall().get());
    // Set before the first listing at second 2, so that listing already finds the Shortcut.
    log->shortcuts = {"Other", "ORVANE Focus"};
    loop.advance(2);
    EXPECT_FALSE(c.isAwaitingInstall().get());
    EXPECT_EQ(c.availableShortcuts().get(), log->shortcuts);
    EXPECT_EQ(c.settings().get(), (SystemFocusSettings{true, Source::orvane, {}, {}}));
    EXPECT_EQ(SystemFocusSettings::fromStoredData(defaults.dataValue(settingsKey)), c.settings().get());
    // The session began before the install, yet the "on" run happens as soon as the feature is
    // enabled, without another sessionDidChange.
    EXPECT_EQ(log->runs, (std::vector<ShortcutRun>{{"ORVANE Focus", "on"}}));
    EXPECT_TRUE(c.isFocusOn().get());
    loop.advance(200);
    // 200 seconds is well past the longest wait of 90, so a watch that had not stopped would have
    // listed again.
    EXPECT_EQ(log->listings, 1);
}

TEST_F(SetupFixture, AShortcutNeverAddedEndsTheWaitAfter45Polls) {
    auto& c = launch();
    c.installShortcut();
    loop.advance(89.9);
    // Listings fall at seconds 2, 4 and so on to 88, which makes 44. The 45th is due at second 90,
    // just after this point.
    EXPECT_EQ(log->listings, 44);
    EXPECT_TRUE(c.isAwaitingInstall().get());
    loop.advance(0.2);
    EXPECT_EQ(log->listings, 45);
    EXPECT_FALSE(c.isAwaitingInstall().get());
    // Running out of polls ends the wait silently: no error is shown and the feature stays off.
    EXPECT_FALSE(c.errorMessage().get());
    EXPECT_FALSE(c.settings().get().isEnabled);
    loop.advance(200);
    EXPECT_EQ(log->listings, 45);
}

TEST_F(SetupFixture, AddingAgainRestartsTheWatchWithAFreshCount) {
    auto& c = launch();
    c.installShortcut();
    loop.advance(3);
    EXPECT_EQ(log->listings, 1);
    c.installShortcut();
    // The first watch, woken from its sleep, makes that poll's listing and ends.
    loop.runUntilIdle();
    EXPECT_EQ(log->listings, 2);
    loop.advance(89.9);
    // 44 listings of the new watch on top of the 2 before it. Its 45th, at 90 seconds, brings the
    // total to 47, so the count started afresh.
    EXPECT_EQ(log->listings, 46);
    EXPECT_TRUE(c.isAwaitingInstall().get());
    loop.advance(0.2);
    EXPECT_EQ(log->listings, 47);
    EXPECT_FALSE(c.isAwaitingInstall().get());
    loop.advance(200);
    EXPECT_EQ(log->listings, 47);
}

TEST_F(SetupFixture, AFailedListingWhileWaitingIsShownAndTheOldListStillEndsTheWait) {
    defaults.setData(settingsKey, SystemFocusSettings{true, Source::orvane, {}, {}}.storedData());
    auto& c = launch();
    log->shortcuts = {"ORVANE Focus"};
    c.refreshShortcuts();
    // This successful listing fills the available shortcuts before the error is set; without it
    // there would be no old list to fall back on.
    loop.runUntilIdle();
    log->listError = ShortcutRunError::failed;
    c.installShortcut();
    loop.advance(2);
    EXPECT_EQ(c.errorMessage().get(), "ORVANE couldn't read your Shortcuts.");
    // The failed listing leaves the earlier list in place. As that list contains the Shortcut, the
    // wait ends at the first poll despite the error.
    EXPECT_EQ(c.availableShortcuts().get(), std::vector<std::string>{"ORVANE Focus"});
    EXPECT_FALSE(c.isAwaitingInstall().get());
}

TEST_F(SetupFixture, AShortcutThatCannotBeOpenedStartsNoWatch) {
    // Two ways to fail with the same message: the opener refuses the file, or there is no document
    // to open, in which case the opener is not called at all.
    for (bool inResources : {true, false}) {
        if (inResources) {
            openSucceeds = false;
        } else {
            openSucceeds = true;
            std::filesystem::remove_all(resources / "Resources");
        }
        opened.clear();
        auto& c = launch();
        c.installShortcut();
        EXPECT_EQ(c.errorMessage().get(), "ORVANE couldn't open its Shortcut.");
        EXPECT_EQ(opened.size(), inResources ? 1u : 0u);
        EXPECT_FALSE(c.isAwaitingInstall().get());
        loop.advance(10);
        // Listings would begin at second 2, so ten seconds without one show that no watch is
        // running.
        EXPECT_EQ(log->listings, 0);
    }
}

TEST_F(SetupFixture, OverlappingRefreshesKeepLoadingUntilTheLastEnds) {
    auto& c = launch();
    log->listSeconds = 2;
    c.refreshShortcuts();
    log->listSeconds = 5;
    c.refreshShortcuts();
    EXPECT_TRUE(c.isLoadingShortcuts().get());
    loop.advance(2);
    // The 2-second listing is over but the 5-second one is not. A plain flag cleared by whichever
    // ends first would already be false here.
    EXPECT_TRUE(c.isLoadingShortcuts().get());
    loop.advance(3);
    EXPECT_FALSE(c.isLoadingShortcuts().get());
}

TEST_F(SetupFixture, TheTestSwitchesOnForThreeSecondsThenOff) {
    auto& c = launch();  // the feature itself is off
    bool finished = false;
    c.testFocus([&] { finished = true; });
    EXPECT_TRUE(c.isTesting().get());
    // Were this press accepted, a second "on" run would show up in the log below.
    c.testFocus();  // a second press while testing is ignored
    // Stops just short of the three seconds, when "on" has run and "off" has not; the next 0.2
    // crosses the mark.
    loop.advance(2.9);
    EXPECT_EQ(log->runs, (std::vector<ShortcutRun>{{"ORVANE Focus", "on"}}));
    EXPECT_TRUE(c.isFocusOn().get());
    EXPECT_TRUE(c.isTesting().get());
    EXPECT_FALSE(finished);
    loop.advance(0.2);
    EXPECT_FALSE(c.isTesting().get());
    EXPECT_TRUE(finished);
    EXPECT_EQ(log->runs, (std::vector<ShortcutRun>{{"ORVANE Focus", "on"}, {"ORVANE Focus", "off"}}));
    EXPECT_FALSE(c.isFocusOn().get());

    // A running focus session owns the Focus.
    c.sessionDidChange(runningFocus());
    c.testFocus();
    EXPECT_FALSE(c.isTesting().get());
    loop.advance(10);
    // Still the two runs of the first test: the session adds none because the feature is off, and
    // the new test is refused.
    EXPECT_EQ(log->runs.size(), 2u);
}

TEST_F(SetupFixture, ATestWhoseOnRunFailsEndsWithoutWaiting) {
    auto& c = launch();
    log->runError = ShortcutRunError::missingShortcut;
    bool finished = false;
    c.testFocus([&] { finished = true; });
    // The clock does not advance here, so the test has to end without its three-second wait.
    loop.runUntilIdle();
    EXPECT_TRUE(finished);
    EXPECT_FALSE(c.isTesting().get());
    EXPECT_EQ(c.errorMessage().get(), "The Shortcut \u201CORVANE Focus\u201D wasn't found. Check its name in Shortcuts.");
    // The failed "on" run is logged, and no "off" run follows it.
    EXPECT_EQ(log->runs.size(), 1u);

    // Without a complete pair of the user's own shortcuts there is nothing to test.
    c.updateSettings({false, Source::custom, "Work On", {}});
    c.testFocus();
    EXPECT_FALSE(c.isTesting().get());
}

TEST(FocusShortcutResource, FoundAtTheTopOfTheResourcesFirst) {
    orvane::testing::TempDirectory r;
    EXPECT_EQ(SystemFocusController::focusShortcutURL(r.path()), std::nullopt);
    auto nested = r.write("Resources/Shortcuts/ORVANE Focus.shortcut", shortcutDocument);
    EXPECT_EQ(SystemFocusController::focusShortcutURL(r.path()), nested);
    // The nested copy is still there, so this shows that the top-level one wins when both exist.
    auto top = r.write("ORVANE Focus.shortcut", shortcutDocument);
    EXPECT_EQ(SystemFocusController::focusShortcutURL(r.path()), top);
}

// Without an open function of its own, the controller adds the shipped document to the shortcuts
// folder, where the tool lists it.
TEST_F(SetupFixture, TheDefaultOpenerAddsTheShortcutToTheShortcutsFolder) {
    orvane::testing::TempDirectory config;
    // Redirects the configuration folder to a temporary one, so the install below does not touch
    // the user's own shortcuts.
    orvane::testing::ScopedConfigFolder configFolder(config.path());
    // The null opener selects the controller's default. The document still comes from the
    // fixture's resource folder.
    SystemFocusController c(std::make_unique<RecordingShortcutRunner>(log), &defaults, nullptr, 2, &loop);
    c.installShortcut();
    EXPECT_TRUE(c.isAwaitingInstall().get());
    EXPECT_EQ(SystemFocusController::shortcutsFolder(), config / "Shortcuts");
    // Reads the folder itself rather than the scripted runner, which proves that the document
    // really arrived and can be listed.
    auto listed = platform::shortcuts::listShortcuts(SystemFocusController::shortcutsFolder());
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].name, "ORVANE Focus");
}

} // namespace focus_shortcut_setup_test
