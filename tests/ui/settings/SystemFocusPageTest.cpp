// The Do Not Disturb block over a System Focus controller whose shortcuts answer from the test.

#include "TimerSettingsFixture.h"

#include "focusmode/RecordingShortcutRunner.h"
#include "focusmode/SystemFocusController.h"
#include "platform/foundation/Paths.h"
#include "platform/ui/ApplicationActivation.h"
#include "support/ProcessSettings.h"
#include "support/TempDirectory.h"
#include "ui/settings/SystemFocusSettingsView.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace system_focus_page_test {

using namespace orvane;
using namespace orvane::platform::ui;
using namespace orvane::testing;
using Source = SystemFocusSettings::Source;

namespace {

// Runs the Do Not Disturb block over a real controller whose shortcut runner is replaced by a
// recording one. The shared log works both ways: tests write into it which shortcuts are listed,
// how long a listing takes and whether a run fails, and read from it how often the controller
// asked. Answers arrive through the engine's loop, so a test must settle or advance it before the
// page can show them. Resource and configuration folders are temporary, and becoming active is a
// signal the test emits.
struct FocusBlock : TimerSettingsFixture {
    std::shared_ptr<ShortcutRunnerLog> log = std::make_shared<ShortcutRunnerLog>(engine.loop);
    TempDirectory resources, config;
    ScopedResourceFolder resourceFolder{resources.path()};
    ScopedConfigFolder configFolder{config.path()};
    platform::Signal<bool> activation;
    std::unique_ptr<SystemFocusController> focus;

    // The shortcut file is written before the controller is made, so the resource folder is
    // complete from the start. The runner is handed over, while the shared log stays within the
    // test's reach.
    FocusBlock() {
        resources.write("Resources/Shortcuts/ORVANE Focus.shortcut", R"({"format": "orvane-shortcut", "action": "doNotDisturb"})");
        focus = std::make_unique<SystemFocusController>(std::make_unique<RecordingShortcutRunner>(log), &defaults, nullptr, 2, &engine.loop);
    }
    // Drops the controller while the log, the folders and the loop it was given still exist.
    ~FocusBlock() override { focus.reset(); }

    // Connects the activation signal, then settles, so the first listing and check are answered
    // before a test looks. Settings made before this call are what the block first shows; later
    // ones need another update.
    std::unique_ptr<ViewDriver> block() {
        auto d = drive(SystemFocusSettingsView{focus.get()}, {700, 620});
        d->changeEnvironment([this](Environment& e) { e.set<ApplicationActivationKey>(&activation); });
        settle(*d);
        return d;
    }
    // Lets the answers that are due arrive and shows them.
    void settle(ViewDriver& d) {
        d.update();
        engine.loop.runUntilIdle();
        d.update();
    }
    static bool spinnerShown(ViewDriver& d) {
        return static_cast<bool>(d.root().find([](const Node& n) { return std::string_view(n.kindName()) == "ProgressView"; }));
    }
    // The stored pair is always "Focus On" and "Focus Off", whatever is listed, so a test can
    // store a name that the folder no longer has.
    void configurePair(std::vector<std::string> listed) {
        log->shortcuts = std::move(listed);
        focus->updateSettings({true, Source::custom, "Focus On", "Focus Off"});
    }
};

const char* mainSwitch = "Turn on Do Not Disturb during sessions";
const char* testButton = "Test Do Not Disturb";

} // namespace

TEST_F(FocusBlock, AddingTheProgramsShortcutTurnsTheFeatureOnOnceItIsListed) {
    auto d = block();
    EXPECT_FALSE(toggle(*d, mainSwitch).isEnabled());
    EXPECT_FALSE(named(*d, testButton).isEnabled());
    // Linux asks nothing: the button puts the shortcut into the Shortcuts folder at once.
    EXPECT_TRUE(d->text("Adds the Shortcut that switches Do Not Disturb to your Shortcuts folder."));
    // Showing the block asks once whether Do Not Disturb can be switched.
    EXPECT_EQ(log->checks, 1);
    EXPECT_FALSE(spinnerShown(*d));

    d->tap(d->text("Add Shortcut"));
    settle(*d);
    EXPECT_TRUE(d->text("Adding the Shortcut to your Shortcuts folder. ORVANE turns this on once it's added."));
    EXPECT_TRUE(spinnerShown(*d));
    // Waiting does not lock the button, so the shortcut can be added again.
    EXPECT_TRUE(d->text("Add Shortcut").isEnabled());

    // The test plays the folder: the shortcut turns up in the next listing, and the advance gives
    // the waiting controller time to ask for it.
    log->shortcuts = {"ORVANE Focus"};
    engine.loop.advance(2);
    d->advance(1);
    EXPECT_TRUE(d->text("Added. It uses Do Not Disturb."));
    EXPECT_TRUE(d->text("Edit in Shortcuts"));
    EXPECT_FALSE(spinnerShown(*d));
    // Nobody tapped the main switch; being listed after "Add Shortcut" is what turned it on.
    EXPECT_TRUE(isOn(*d, mainSwitch));
    EXPECT_TRUE(toggle(*d, mainSwitch).isEnabled());
    EXPECT_TRUE(named(*d, testButton).isEnabled());

    // The user's own pair without names switches the feature off, and it stays off when the
    // program's shortcut is chosen again.
    d->tap(toggle(*d, "Use my own Shortcuts"));
    d->advance(1);
    // The user's own source is on only with names to run, and none are chosen yet.
    EXPECT_FALSE(focus->settings().get().isEnabled);
    EXPECT_TRUE(d->text("Turn-on Shortcut"));
    d->tap(toggle(*d, "Use my own Shortcuts"));
    d->advance(1);
    EXPECT_EQ(focus->settings().get().source, Source::orvane);
    EXPECT_FALSE(isOn(*d, mainSwitch));
}

TEST_F(FocusBlock, WhereNothingCanSwitchItNothingOffersTheProgramsShortcut) {
    const char* unavailable = "Not available on this desktop: nothing here can switch Do Not Disturb for this Shortcut. "
                              "Your own Shortcuts still can.";
    // Holds what is common to both stages below. The "Add Shortcut" button is left out, as only
    // the first stage looks at it.
    auto offersNothing = [&](ViewDriver& d) {
        EXPECT_TRUE(d.text(unavailable));
        EXPECT_FALSE(d.text("Added. It uses Do Not Disturb."));
        EXPECT_FALSE(d.text("Adds the Shortcut that switches Do Not Disturb to your Shortcuts folder."));
        EXPECT_FALSE(spinnerShown(d));
        EXPECT_FALSE(toggle(d, mainSwitch).isEnabled());
        EXPECT_FALSE(named(d, testButton).isEnabled());
    };
    // The check answers only after the button was pressed: the shortcut is added, but the
    // feature is not switched on for it once it is listed.
    log->doNotDisturbAvailable = std::nullopt;
    // With no answer yet the button can still be pressed, which sets up the late refusal that
    // follows.
    auto d = block();
    d->tap(d->text("Add Shortcut"));
    log->doNotDisturbAvailable = false;
    // Asks again, now that the log answers no; settle() brings that answer to the page.
    focus->checkDoNotDisturb();
    settle(*d);
    {
        SCOPED_TRACE("not added");
        offersNothing(*d);
        EXPECT_FALSE(d->text("Add Shortcut").isEnabled());
    }
    log->shortcuts = {"ORVANE Focus"};
    engine.loop.advance(2);
    settle(*d);
    // The wait is over because the shortcut is listed, yet the feature stays off.
    EXPECT_FALSE(focus->isAwaitingInstall().get());
    EXPECT_FALSE(focus->settings().get().isEnabled);
    {
        SCOPED_TRACE("added");
        offersNothing(*d);
    }

    // The user's own pair switches it however it does.
    configurePair({"ORVANE Focus", "Focus On", "Focus Off"});
    settle(*d);
    // The refusal concerns the program's own shortcut only, so it disappears with the user's pair,
    // though the check still says no.
    EXPECT_FALSE(d->text(unavailable));
    EXPECT_TRUE(isOn(*d, mainSwitch));
    EXPECT_TRUE(named(*d, testButton).isEnabled());
}

TEST_F(FocusBlock, EveryTextCallsTheDesktopsModeDoNotDisturb) {
    // Texts and what assistive technology reads that still say "Focus" for the mode; the
    // program's shortcut alone keeps the word, in its name.
    auto focusWords = [](ViewDriver& d) {
        std::vector<std::string> read;
        // Gathers drawn texts and accessibility labels alike, so a word that is only read aloud is
        // caught too.
        for (auto& text : d.findAll([](const Node& n) { return n.kind() == NodeKind::text; })) read.push_back(text.text());
        for (auto& element : d.accessibilityElements()) read.push_back(element.label);
        std::vector<std::string> found;
        for (const auto& text : read) {
            std::string rest = text;
            // Removes each mention of the shortcut's name, 12 characters long, from a copy.
            // "ORVANE Focus" alone leaves nothing to find, while a further "Focus" in the same
            // text is still reported, with the full text.
            for (std::size_t at; (at = rest.find("ORVANE Focus")) != std::string::npos;) rest.erase(at, 12);
            if (rest.find("Focus") != std::string::npos) found.push_back(text);
        }
        return found;
    };
    auto d = block();
    for (const char* text : {"Turn on Do Not Disturb while a session runs.", "Turn on Do Not Disturb during sessions",
                             "Pick one Shortcut that turns Do Not Disturb on and one that turns it off.",
                             "Turns Do Not Disturb on for 3 seconds, then off."})
        EXPECT_TRUE(d->text(text)) << text;
    // Compared with an empty list rather than counted, so a failure prints the offending texts.
    // The same check follows for the shortcut once added and for the user's pair.
    EXPECT_EQ(focusWords(*d), std::vector<std::string>{});

    log->shortcuts = {"ORVANE Focus"};
    focus->refreshShortcuts();
    settle(*d);
    EXPECT_TRUE(d->text("Added. It uses Do Not Disturb."));
    EXPECT_EQ(focusWords(*d), std::vector<std::string>{});

    // Names without "Focus", because the chosen names appear in the pop-ups and would be reported
    // as the page's own wording.
    log->shortcuts = {"Quiet On", "Quiet Off"};
    focus->updateSettings({true, Source::custom, "Quiet On", "Quiet Off"});
    settle(*d);
    EXPECT_TRUE(d->text("Add two programs to the Shortcuts folder: one that turns Do Not Disturb on and one that turns it off."));
    EXPECT_EQ(focusWords(*d), std::vector<std::string>{});
}

TEST_F(FocusBlock, TheUsersPairKeepsAStoredNameThatIsNoLongerListed) {
    configurePair({"Focus Off", "Other"});
    auto d = block();
    std::vector<std::string> entries;
    for (const auto& item : popUp(*d, "Turn-on Shortcut").items()) entries.push_back(item.title);
    // "None" comes first, then the listed names in their order, and last the stored name that is
    // missing from the list.
    EXPECT_EQ(entries, (std::vector<std::string>{"None", "Focus Off", "Other", "Focus On"}));
    EXPECT_EQ(choiceIn(*d, "Turn-on Shortcut"), "Focus On");
    EXPECT_EQ(choiceIn(*d, "Turn-off Shortcut"), "Focus Off");
    // A name that is not listed is still a name, so the pair counts as complete and the feature
    // stays on.
    EXPECT_TRUE(isOn(*d, mainSwitch));

    popUp(*d, "Turn-off Shortcut").items()[0].action();   // "None"
    d->update();
    // "None" stores no name at all. Half a pair cannot run, so the feature goes off and its
    // controls are disabled.
    EXPECT_EQ(focus->settings().get().offShortcut, std::nullopt);
    EXPECT_FALSE(isOn(*d, mainSwitch));
    EXPECT_FALSE(toggle(*d, mainSwitch).isEnabled());
    EXPECT_FALSE(named(*d, testButton).isEnabled());
}

TEST_F(FocusBlock, TestingRefreshingAndTheErrorRow) {
    configurePair({"Focus On", "Focus Off"});
    auto d = block();
    d->tap(named(*d, testButton));
    d->update();
    EXPECT_TRUE(spinnerShown(*d));
    EXPECT_FALSE(named(*d, testButton).isEnabled());
    // Long enough for the whole test run, which keeps the mode on for 3 seconds before it turns it
    // off.
    engine.loop.advance(5);
    d->update();
    EXPECT_FALSE(spinnerShown(*d));
    EXPECT_TRUE(named(*d, testButton).isEnabled());

    // Makes the next listing slow, so the time in which "Refresh" is disabled can be seen.
    log->listSeconds = 4;
    d->tap(d->text("Refresh"));
    d->update();
    EXPECT_FALSE(d->text("Refresh").isEnabled());
    engine.loop.advance(4);
    d->update();
    EXPECT_TRUE(d->text("Refresh").isEnabled());

    log->runError = ShortcutRunError::failed;
    d->tap(named(*d, testButton));
    engine.loop.advance(5);
    d->update();
    // Stops the test if no message came, as the next line dereferences it.
    ASSERT_TRUE(focus->errorMessage().get());
    // A copy, because the controller's message is cleared further down and its text is looked up
    // once more after that.
    const std::string message = *focus->errorMessage().get();
    Inspected error = d->text(message);
    ASSERT_TRUE(error);
    EXPECT_EQ(Color(*error.fill()).hexString(), "#D67E6F");
    // A change of the settings clears it.
    popUp(*d, "Turn-on Shortcut").items()[2].action();   // "Focus Off"
    d->update();
    EXPECT_FALSE(focus->errorMessage().get());
    EXPECT_FALSE(d->text(message));
}

TEST_F(FocusBlock, ListsWhenShownAndEachTimeTheProgramBecomesActive) {
    auto d = block();
    // Drawing the block lists once, before any activation.
    EXPECT_EQ(log->listings, 1);
    activation.emit(true);
    // The listing is asked for as the signal is emitted, so the count can be read without
    // settling. Becoming inactive asks for nothing.
    EXPECT_EQ(log->listings, 2);
    activation.emit(false);
    EXPECT_EQ(log->listings, 2);
    // Lets the pending answer arrive before the block is destroyed, so that only the later signal
    // is under test.
    settle(*d);
    d.reset();
    activation.emit(true);
    EXPECT_EQ(log->listings, 2) << "not once the block is gone";
}

TEST_F(FocusBlock, OpenShortcutsShowsTheShortcutsFolder) {
    // The user's own source with nothing listed: the folder can be opened even when it offers no
    // shortcut.
    configurePair({});
    auto d = block();
    d->tap(d->text("Open Shortcuts"));
    std::filesystem::path folder = SystemFocusController::shortcutsFolder();
    EXPECT_EQ(openedTargets(), std::vector<std::string>{folder.string()});
    // Opening has to create the folder, or the desktop would be sent to a path that does not
    // exist.
    EXPECT_TRUE(std::filesystem::is_directory(folder)) << "made on first use";
}

} // namespace system_focus_page_test
