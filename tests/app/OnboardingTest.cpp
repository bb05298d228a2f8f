/*
 * Drives the three onboarding steps as a user would, by label, Tab and Return, and checks what
 * reaches the controller, the store and the defaults. The fixture opens a view at any step over
 * the same controller, so a test can open several in turn and see what earlier ones stored.
 * Presses run the loop before returning, which lets a test look at the result straight away.
 * Failures are made by switching writes off: the display step must then stay where it is, a first
 * focus must not start, and skipping must finish all the same. The last tests check the layout on
 * small work areas and the artwork's choice of pictures.
 */
#include "AppFixture.h"

#include "app/onboarding/OnboardingArtwork.h"
#include "app/onboarding/OnboardingView.h"
#include "platform/ui/AccessibilityTree.h"
#include "platform/ui/ViewDriver.h"
#include "support/TestPaths.h"
#include "wallpaper/AssetSpriteView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

namespace orvane::onboarding_test {
namespace {

using namespace platform::ui;
namespace keys = platform::display::keys;

// Shared by errorLine() and the expectations, so the text looked for and the text expected cannot
// drift apart.
constexpr char displayFailure[] = "ORVANE could not save your display choice. Please try again.";

// Members are destroyed in reverse order, so the driver goes before the updateController that its
// view may point to.
struct Onboarding : testing::AppFixture {
    // A count rather than a flag, so that finishing twice fails a test too.
    int finished = 0;
    std::unique_ptr<UpdateController> updateController;
    std::unique_ptr<ViewDriver> driver;

    // Replaces the driver with a new view, so choices not yet stored are lost while the controller
    // and the store carry over. The display mode starts from the stored settings, as a tile's
    // selection would otherwise say nothing about them.
    ViewDriver& open(OnboardingStep step = OnboardingStep::welcome, UpdateController* updates = nullptr, bool notify = false) {
        OnboardingView view{
            .controller = c(),
            .updates = updates,
            .onFinished = [this] { ++finished; },
            .step = step,
            .displayMode = c().wallpaperSettings().get().displayMode,
            .notifyAboutUpdates = notify,
        };
        driver = std::make_unique<ViewDriver>(view, Size{880, 600}, Environment{}.withRunLoop(loop));
        return *driver;
    }
    ViewDriver& d() { return *driver; }
    // Fails with a dump of the view when the label is missing. The assertion ends only this
    // helper, so the test itself continues with its next line.
    void press(const std::string& label) {
        auto found = d().label(label);
        ASSERT_TRUE(found) << label << "\n" << d().dump();
        d().tap(found);
        loop.runUntilIdle();
    }
    bool showsStep(int number) { return bool(d().label("Step " + std::to_string(number) + " of 3")); }
    // The first element (and those inside, depth first) that `match` accepts.
    std::optional<AccessibilityElement> element(const std::function<bool(const AccessibilityElement&)>& match) {
        std::vector<AccessibilityElement> pending = d().accessibilityElements();
        // The vector is used as a stack with its end on top, so the roots are reversed to make the
        // first one come off first.
        std::reverse(pending.begin(), pending.end());
        while (!pending.empty()) {
            AccessibilityElement e = std::move(pending.back());
            pending.pop_back();
            // Matched before the children are moved out below, so the element returned still has
            // them, and a test can count a group's children.
            if (match(e)) return e;
            // Pushed last to first, so the first child is looked at next. With roots A (holding B
            // and C) and D the order is A, B, C, D.
            for (auto c = e.children.rbegin(); c != e.children.rend(); ++c) pending.push_back(std::move(*c));
        }
        return std::nullopt;
    }
    bool isSelected(const std::string& tile) {
        // The name needs to be only part of the label, but the element must be a button, so that
        // other elements with the same words do not match. A tile that is not found counts as not
        // selected.
        auto found = element([&](const AccessibilityElement& e) { return e.label.find(tile) != std::string::npos && e.has(AccessibilityTrait::button); });
        return found && found->has(AccessibilityTrait::selected);
    }
    std::string focusedLabel() {
        Node* focused = d().graph().focusedNode();
        // Elements are tied to the focused node by pointer. Without a focus, or when no element
        // stands for the node, the result is "".
        auto found = element([&](const AccessibilityElement& e) { return focused && e.content == focused; });
        return found ? found->label : "";
    }
    // Knows only these three messages and returns the first one shown, so no value means none of
    // them, not that the page shows no error whatever.
    std::optional<std::string> errorLine() {
        for (const char* message : {displayFailure, "The focus could not start. Please try again.", "ORVANE could not save the current session."})
            if (d().text(message)) return message;
        return std::nullopt;
    }
};

TEST_F(Onboarding, WelcomeContinuesToTheDisplayPageOnlyWhileTheDisplaySetupIsWanted) {
    open();
    EXPECT_TRUE(showsStep(1));
    EXPECT_TRUE(d().text("WELCOME TO ORVANE"));
    EXPECT_TRUE(d().text("Every focus session grows a tree."));
    EXPECT_TRUE(d().text("Your world lives on your desktop and fills up as you work. Nothing leaves this computer."));
    EXPECT_FALSE(d().label("Back"));
    press("Continue");
    EXPECT_TRUE(showsStep(2));
    EXPECT_TRUE(d().text("Where should your world grow?"));

    // Back keeps what was chosen.
    press("All displays");
    press("Main display");
    EXPECT_TRUE(isSelected("Main display"));
    press("Back");
    EXPECT_TRUE(showsStep(1));

    // Meanwhile a session started from the tray: the display page is skipped.
    c().startFocus();
    // The same button on the same step as before. With a session running it leads from step 1
    // straight to step 3, and that alone must not finish the onboarding.
    press("Continue");
    EXPECT_TRUE(showsStep(3));
    EXPECT_TRUE(d().text("Plant your first tree"));
    EXPECT_EQ(finished, 0);
}

TEST_F(Onboarding, TheDisplayTilesChooseTheModeAndContinueStoresItEvenUnchanged) {
    // Read rather than assumed, so the test holds whichever mode is the default.
    WallpaperDisplayMode before = c().wallpaperSettings().get().displayMode;
    open(OnboardingStep::display);
    EXPECT_TRUE(showsStep(2));
    // One choice of two: the tiles are held by one labelled group (radio buttons to a screen
    // reader) and make one Tab stop.
    auto group = element([](const AccessibilityElement& e) { return e.label == "Where should your world grow?" && !e.children.empty(); });
    ASSERT_TRUE(group);
    EXPECT_EQ(group->children.size(), 2u);
    // Brings the graph up to date before its focus order is read.
    d().update();
    int stops = 0;
    // " display" is found in both "Main display" and "All displays", and each match adds one. Two
    // separate stops would give 2.
    for (Node* n : d().graph().focusOrder()) stops += accessibleName(*n).find(" display") != std::string::npos;
    EXPECT_EQ(stops, 1);
    EXPECT_TRUE(d().text("Recommended"));
    EXPECT_TRUE(d().text("The same world on every screen"));
    EXPECT_TRUE(isSelected(before == WallpaperDisplayMode::mainScreen ? "Main display" : "All displays"));
    EXPECT_FALSE(store->isDisplaySetupCompleted());

    // Nothing was changed, yet Continue must still record the setup as completed, or the display
    // step would count as unanswered.
    press("Continue");
    EXPECT_TRUE(store->isDisplaySetupCompleted());
    EXPECT_EQ(c().wallpaperSettings().get().displayMode, before);
    // The key is spelled out on purpose: a renamed key would lose the answer already stored, and
    // this line would fail.
    EXPECT_EQ(defaults.boolValue("orvane.displaySetupCompleted.v1"), true);
    EXPECT_TRUE(showsStep(3));

    open(OnboardingStep::display);
    // The second round takes whichever mode is not the stored one, so that a real change is
    // tested.
    WallpaperDisplayMode other = before == WallpaperDisplayMode::mainScreen ? WallpaperDisplayMode::allScreens : WallpaperDisplayMode::mainScreen;
    press(other == WallpaperDisplayMode::mainScreen ? "Main display" : "All displays");
    EXPECT_EQ(c().wallpaperSettings().get().displayMode, before);  // a tile alone stores nothing
    press("Continue");
    EXPECT_EQ(c().wallpaperSettings().get().displayMode, other);
}

// Continue saves the display mode first and applies the update choice only if that worked. A
// failure must therefore leave the step, the completion flag and the automatic checks as they
// were.
TEST_F(Onboarding, AFailedDisplayChoiceStaysWithItsMessageAndLeavesTheUpdateChoiceUnapplied) {
    updateController = updates();
    ASSERT_TRUE(updateController->isAvailable().get());
    open(OnboardingStep::display, updateController.get(), false);
    // The view was opened with the choice off, so one press turns it on, and the checks staying
    // off below means that it was not applied.
    press("Notify me when an update is available");
    writesFail = true;
    press("Continue");
    EXPECT_TRUE(showsStep(2));
    EXPECT_EQ(errorLine(), displayFailure);
    EXPECT_FALSE(store->isDisplaySetupCompleted());
    EXPECT_FALSE(updateController->automaticallyChecksForUpdates().get());

    // The line stays through Back and new entries, until a stored choice clears it.
    press("Back");
    EXPECT_EQ(errorLine(), displayFailure);
    press("Continue");
    // Choosing a tile does not clear the message; only the successful Continue further down does.
    press("All displays");
    EXPECT_EQ(errorLine(), displayFailure);
    writesFail = false;
    press("Continue");
    EXPECT_TRUE(showsStep(3));
    EXPECT_FALSE(errorLine());
    // The choice made before the failure is still held by the page and is applied now, both in the
    // controller and in the updater behind it.
    EXPECT_TRUE(updateController->automaticallyChecksForUpdates().get());
    EXPECT_TRUE(updater.automaticallyChecks);
}

TEST_F(Onboarding, WithoutAvailableUpdatesTheControlIsAbsentAndTheChecksUntouched) {
    const char* control = "Notify me when an update is available";
    open(OnboardingStep::display);
    EXPECT_FALSE(d().label(control));
    EXPECT_TRUE(d().text("You can change all of this later in Settings."));

    updateController = updates(false);
    ASSERT_FALSE(updateController->isAvailable().get());
    // Opened with the choice already on while updates are unavailable: Continue must not apply a
    // choice whose control the user could not see.
    open(OnboardingStep::display, updateController.get(), true);
    EXPECT_FALSE(d().label(control));
    press("Continue");
    EXPECT_TRUE(showsStep(3));
    EXPECT_FALSE(updateController->automaticallyChecksForUpdates().get());

    // The counterpart with updates available, which shows that the label searched for above is the
    // right one.
    auto available = updates();
    open(OnboardingStep::display, available.get(), true);
    EXPECT_TRUE(d().label(control));
    EXPECT_TRUE(d().text("ORVANE can check for updates while it is running and show a notice when one is available. "
                         "You choose when to download and install."));
}

// Skipping must not trap the user. With writes failing, onboarding still counts as completed in
// memory and the page finishes, while the controller keeps the message about the failed save.
TEST_F(Onboarding, SkippingCompletesOnboardingAndFinishesEvenWhenTheCompletionIsNotStored) {
    open(OnboardingStep::firstFocus);
    EXPECT_TRUE(showsStep(3));
    EXPECT_FALSE(showsStep(1));
    writesFail = true;
    press("Skip for now");
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(c().hasCompletedOnboarding().get());
    EXPECT_EQ(c().persistenceErrorMessage().get(), "ORVANE could not save onboarding progress.");
    EXPECT_FALSE(c().activeSession().get());
}

TEST_F(Onboarding, ReturnOnAFocusedSkipForNowSkipsRatherThanStarting) {
    open(OnboardingStep::firstFocus);
    // The bound keeps the loop from running on when the button is no Tab stop; the assertion after
    // it then fails with the label reached.
    for (int tabs = 0; tabs < 20 && focusedLabel() != "Skip for now"; ++tabs) d().tab();
    ASSERT_EQ(focusedLabel(), "Skip for now");
    d().key(keys::returnKey);
    loop.runUntilIdle();
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(c().hasCompletedOnboarding().get());
    // Return elsewhere on this step starts the first focus, so a session here would mean that the
    // focused button did not get the key.
    EXPECT_FALSE(c().activeSession().get());
}

TEST_F(Onboarding, TheDefaultFirstFocusIsTheFiveMinuteIntroductionWithAnEmptyIntention) {
    open(OnboardingStep::firstFocus);
    EXPECT_TRUE(d().text("A short introduction: watch it grow, then your tree stays for good."));
    EXPECT_TRUE(d().text("Later, start from the tray or press Alt+Super+F anywhere."));
    EXPECT_TRUE(d().label("Focus intention, optional"));
    d().key(keys::returnKey);  // Return is "Start first focus"
    loop.runUntilIdle();
    EXPECT_EQ(finished, 1);
    ASSERT_TRUE(c().activeSession().get());
    // Five minutes in seconds, 5 × 60.
    EXPECT_DOUBLE_EQ(c().activeSession().get()->plannedDurationSeconds, 300);
    // An intention left empty is stored as no value, not as an empty string.
    EXPECT_FALSE(c().activeSession().get()->focusIntention);
    EXPECT_FALSE(c().hasCompletedOnboarding().get());  // the introduction completes it when it ends
}

TEST_F(Onboarding, FiftyMinutesBecomeTheUsualLengthAndStartAPlainFocus) {
    open(OnboardingStep::firstFocus);
    // The tap gives the field the keyboard, which the typing needs.
    d().tap(d().label("Focus intention, optional"));
    d().type("Bachelor thesis");
    press("50 min");
    EXPECT_TRUE(d().text("Your first 50-minute focus. This becomes your usual Custom Focus length."));
    press("Start first focus");
    EXPECT_EQ(finished, 1);
    ASSERT_TRUE(c().activeSession().get());
    // 50 × 60 seconds. Unlike the introduction, a chosen length also becomes the focus length in
    // the settings, and onboarding is completed at the start.
    EXPECT_DOUBLE_EQ(c().activeSession().get()->plannedDurationSeconds, 3000);
    EXPECT_EQ(c().activeSession().get()->focusIntention, "Bachelor thesis");
    EXPECT_EQ(c().settings().get().focusMinutes, 50);
    EXPECT_TRUE(c().hasCompletedOnboarding().get());
}

TEST_F(Onboarding, AFirstFocusThatDoesNotStartSaysWhyAndKeepsTheEntries) {
    open(OnboardingStep::firstFocus);
    press("15 min");
    writesFail = true;
    press("Start first focus");
    EXPECT_EQ(finished, 0);
    EXPECT_FALSE(c().activeSession().get());
    // Taken from the controller rather than spelled out, so the test checks that the page shows
    // whatever reason the controller gives.
    auto message = c().persistenceErrorMessage().get();
    ASSERT_TRUE(message);
    EXPECT_TRUE(d().text(*message));
    EXPECT_TRUE(d().text("Your first 15-minute focus. This becomes your usual Custom Focus length."));

    // A failure that leaves no message of its own gets the page's sentence.
    auto silence = c().persistenceErrorMessage().observe([this](const std::optional<std::string>& m) {
        // Wipes each message as soon as it is set, so the page finds none after the failure.
        // Clearing notifies this observer again, this time with no value, and the condition ends
        // it there.
        if (m) c().setPersistenceErrorMessage(std::nullopt);
    });
    // Removes the message of the first attempt, which the page would otherwise show in place of
    // its own sentence.
    c().setPersistenceErrorMessage(std::nullopt);
    press("Start first focus");
    EXPECT_EQ(errorLine(), "The focus could not start. Please try again.");
}

// A failure's message names its cause and what was not done: it shows whole above the buttons,
// also on a small work area.
TEST_F(Onboarding, AFirstFocusThatDoesNotStartShowsItsWholeMessageAboveTheButtons) {
    const std::string message = "ORVANE could not save the current session. ORVANE has no permission to write "
                                "/home/ada-lovelace/.local/share/Kestrune/Kestrune.store. Once that is mended, quit and reopen "
                                "ORVANE to save again. No focus session was started.";
    for (Size size : {Size{880, 600}, Size{800, 420}}) {
        SCOPED_TRACE(::testing::Message() << size.width << "x" << size.height);
        open(OnboardingStep::firstFocus);
        d().setSize(size);
        writesFail = true;
        auto said = c().persistenceErrorMessage().observe([&](const std::optional<std::string>& m) {
            // Swaps whatever message the failure sets for the long one. Setting it calls this
            // observer again, and the comparison stops that second call from setting it once more.
            if (m && *m != message) c().setPersistenceErrorMessage(message);
        });
        press("Start first focus");
        d().update();
        auto text = d().text(message);
        ASSERT_TRUE(text) << d().dump();
        EXPECT_FALSE(text.isTruncated());
        const Rect bounds{0, 0, size.width, size.height}, frame = text.frame(), start = d().label("Start first focus").frame();
        // The intersection with the window equals the frame only if no part of the frame lies
        // outside.
        EXPECT_EQ(bounds.intersection(frame), frame);
        EXPECT_LE(frame.y + frame.height, start.y);
        EXPECT_EQ(bounds.intersection(start), start);
        // A picture to look at; nothing here compares it.
        d().writePNG(orvane::test::pictureFolder("onboarding-messages") / ("first-focus-" + std::to_string(int(size.height)) + ".png"));
        // Both are reset so that the next size starts with saving possible and no message left
        // over.
        writesFail = false;
        c().setPersistenceErrorMessage(std::nullopt);
    }
}

// A session that is already running counts as a started focus, so the page finishes instead of
// reporting an error.
TEST_F(Onboarding, StartingWhileASessionAlreadyRunsFinishes) {
    c().startFocus();
    open(OnboardingStep::firstFocus);
    press("Start first focus");
    EXPECT_EQ(finished, 1);
}

// At twice the pixels a screen's work area holds less than the window's own size (1920×1080 less a
// panel, the title bar and the menu strip leaves about 880×480 points, 1600×900 about 800×420):
// each step still shows its heading and its buttons whole, inside the window.
TEST_F(Onboarding, OnAWorkAreaSmallerThanItsSizeEveryStepKeepsItsButtonsInside) {
    struct Step {
        OnboardingStep step;
        const char* heading;
        std::vector<const char*> buttons;
    };
    const std::vector<Step> steps{
        {OnboardingStep::welcome, "Every focus session grows a tree.", {"Continue"}},
        {OnboardingStep::display, "Where should your world grow?", {"Back", "Continue"}},
        {OnboardingStep::firstFocus, "Plant your first tree", {"Skip for now", "Start first focus"}},
    };
    for (Size size : {Size{880, 480}, Size{800, 420}}) {
        for (const auto& s : steps) {
            SCOPED_TRACE(::testing::Message() << size.width << "x" << size.height << " " << s.heading);
            // Every pairing of size and step gets a fresh view, opened at 880 by 600 and then
            // shrunk, so nothing carries over from the step before.
            open(s.step);
            d().setSize(size);
            d().update();
            Rect bounds{0, 0, size.width, size.height};
            // The width is checked as well, because a control squeezed to nothing could otherwise
            // pass as lying inside.
            auto inside = [&](const Rect& f) { return f.width > 0 && bounds.intersection(f) == f; };
            auto heading = d().text(s.heading);
            ASSERT_TRUE(heading) << d().dump();
            EXPECT_TRUE(inside(heading.frame()));
            for (const char* label : s.buttons) {
                auto button = d().label(label);
                ASSERT_TRUE(button) << label;
                EXPECT_TRUE(inside(button.frame())) << label << " at y " << button.frame().y << ", height " << button.frame().height;
            }
        }
    }
}

TEST(OnboardingArtworkPictures, FallBackToTheMainPicture) {
    TreeSpecies bare;
    bare.id = "bare";
    bare.assetPath = "assets/main.png";
    // With only the main picture set, both the grown and the young tree fall back to it.
    EXPECT_EQ(OnboardingArtwork::maturePicture(bare), "assets/main.png");
    EXPECT_EQ(OnboardingArtwork::youngPicture(bare), "assets/main.png");
    TreeSpecies full = bare;
    full.saplingAssetPath = "assets/young.png";
    full.matureAssetPath = "assets/grown.png";
    // Set to a path of its own so that the last check shows the young tree taking the sapling and
    // not the sprout.
    full.sproutAssetPath = "assets/sprout.png";
    EXPECT_EQ(OnboardingArtwork::maturePicture(full), "assets/grown.png");
    EXPECT_EQ(OnboardingArtwork::youngPicture(full), "assets/young.png");
}

TEST(OnboardingArtworkPictures, EachStepDrawsItsTreesAndAnUnknownSpeciesStillDrawsOne) {
    const TreeSpecies& unknown = TreeSpecies::resolve("no-such-tree");
    // An unknown identifier resolves to a species that has one, so the artwork below always gets
    // something to draw.
    EXPECT_FALSE(unknown.id.empty());
    for (OnboardingStep step : allOnboardingSteps) {
        ViewDriver driver(OnboardingArtwork{step, unknown}, {340, 600});
        auto shown = driver.findAll([](const Node& n) { return n.kind() == NodeKind::component && std::string(n.kindName()).find("AssetSpriteView") != std::string::npos; });
        // The welcome step draws three trees, the other steps one each.
        EXPECT_EQ(shown.size(), step == OnboardingStep::welcome ? 3u : 1u) << rawValue(step);
        EXPECT_TRUE(driver.accessibilityElements().empty());  // decoration only
    }
    EXPECT_EQ(onboardingStep(2), OnboardingStep::firstFocus);
    // The steps are numbered from 0 to 2. A number on either side gives no step instead of the
    // nearest one.
    EXPECT_FALSE(onboardingStep(3));
    EXPECT_FALSE(onboardingStep(-1));
}

} // namespace
} // namespace orvane::onboarding_test
