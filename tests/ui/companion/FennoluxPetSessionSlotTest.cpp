/*
 * Checks what the pet shows around its session slot: the spoken sentence, the capsule with clock
 * and progress arc, and the card with its one or two buttons. The first tests call functions of
 * FennoluxPetView directly and compare strings, colours or chip sizes. The PetSlotTest cases drive
 * a session through the fixture, let the run loop settle, bring the view up to date and then look
 * nodes up by accessibility identifier. That order matters, because a node read too early can
 * still show the state before the change.
 */
#include "PetViewFixture.h"

#include "model/species/TreeSpecies.h"
#include "platform/ui/Stack.h"
#include "session/FocusAppController.h"
#include "session/FocusClockText.h"
#include "session/TimerStartConfiguration.h"
#include "ui/companion/FennoluxPetWindowController.h"
#include "ui/design/OrvanePalette.h"

#include <gtest/gtest.h>

#include <cmath>

namespace orvane::testing {
namespace {

using Mode = FloatingTimerPresentation::Mode;
using Accent = FloatingTimerPresentation::Accent;

// Sets just the mode and status and leaves the rest at its defaults. The idle cases below keep the
// default status, yet their sentences do not contain it, which shows that idle speech is built
// from the minutes and the tree instead.
FennoluxPetPresentation inMode(Mode mode, std::string status = "Ready to focus") {
    FennoluxPetPresentation p;
    p.mode = mode;
    p.statusText = std::move(status);
    return p;
}

TEST(PetSpeech, SentencesByMode) {
    struct Case {
        FennoluxPetPresentation presentation;
        bool halloween;
        const char* sentence;
    };
    // The Halloween flag is switched on for several modes to show that their sentences stay the
    // same with it; of these cases, only the idle sentence changes. The preset case puts its own
    // status, "Round 2 of 4", in front of the invitation to click.
    for (const Case& c : {
             Case{inMode(Mode::breakReady(SessionKind::shortBreak)), false, "Break ready. Take it when it fits."},
             Case{inMode(Mode::breakReady(SessionKind::longBreak)), true, "Break ready. Take it when it fits."},
             Case{inMode(Mode::focusCompleted()), true, "One new tree. Look outside."},
             Case{inMode(Mode::presetFocusReady(), "Round 2 of 4"), true, "Round 2 of 4. Click me to start."},
             Case{inMode(Mode::idle()), true, "A little spooky. A little focused."},
             Case{inMode(Mode::idle()), false, "Ready when you are. 25 minutes grows an Oak."},
         })
        EXPECT_EQ(FennoluxPetView::speechText(c.presentation, c.halloween, 25, "Oak"), c.sentence);
}

TEST(PetSpeech, TheArticleFollowsTheFirstLetter) {
    struct Case {
        const char* name;
        const char* article;
    };
    // Case does not matter and y does not count as a vowel. A digit, a symbol, an accented É and
    // an empty name fall back to "a", so the function must not read a first letter that is not
    // there.
    for (Case c : {Case{"Oak", "an"}, Case{"elm", "an"}, Case{"Umbrella Pine", "an"}, Case{"Birch", "a"}, Case{"yew", "a"},
                   Case{"3-leaf", "a"}, Case{"#tree", "a"}, Case{"Éable", "a"}, Case{"", "a"}})
        EXPECT_EQ(FennoluxPetView::article(c.name), c.article) << c.name;
    EXPECT_EQ(FennoluxPetView::speechText(inMode(Mode::idle()), false, 1, ""), "Ready when you are. 1 minutes grows a .");
}

TEST(PetCapsule, PausedModesAndWordCapitals) {
    EXPECT_TRUE(FennoluxPetView::isPresentationPaused(Mode::focusPaused()));
    EXPECT_TRUE(FennoluxPetView::isPresentationPaused(Mode::breakPaused(SessionKind::longBreak)));
    EXPECT_FALSE(FennoluxPetView::isPresentationPaused(Mode::focusRunning()));
    EXPECT_FALSE(FennoluxPetView::isPresentationPaused(Mode::breakRunning(SessionKind::shortBreak)));
    // The rest of a word is lowered as well as its first letter raised (BREAK becomes Break), and
    // the double space survives, so the text cannot simply be split and joined with single spaces.
    EXPECT_EQ(FennoluxPetView::capitalizedWords("short BREAK  running"), "Short Break  Running");
    // Progress is held between 0 and 1. NaN needs its own handling, since comparisons with it are
    // false and an ordinary clamp would pass it through to the ring.
    for (auto [progress, ring] : std::vector<std::pair<double, double>>{{1.4, 1}, {-0.2, 0}, {0.25, 0.25}, {std::nan(""), 0}})
        EXPECT_EQ(FennoluxPetView::ringProgress(progress), ring) << progress;
}

TEST(PetChrome, AccentColours) {
    // True when an accent has one fixed colour for both schemes. Amber and gold do, so their hex
    // is read without a scheme below; teal and moss adapt, so theirs names one.
    auto same = [](Accent a) {
        auto c = FennoluxPetView::accentColor(a);
        return c.resolve(ui::ColorScheme::dark) == c.resolve(ui::ColorScheme::light);
    };
    EXPECT_TRUE(same(Accent::amber));
    EXPECT_TRUE(same(Accent::gold));
    EXPECT_FALSE(same(Accent::moss));
    EXPECT_FALSE(same(Accent::teal));
    EXPECT_EQ(FennoluxPetView::accentColor(Accent::amber).hexString(), "#B68B56");
    EXPECT_EQ(FennoluxPetView::accentColor(Accent::gold).hexString(), "#C3A35D");
    EXPECT_EQ(FennoluxPetView::accentColor(Accent::teal).hexString(ui::ColorScheme::dark), "#6E9F98");
    EXPECT_EQ(FennoluxPetView::accentColor(Accent::moss).hexString(ui::ColorScheme::light), "#7A8A5E");
}

TEST(PetChrome, ChipsWithoutTitlesAreNarrowerAndHighlightsKeepCreamInDark) {
    // The third argument shows or hides the title and the fourth highlights the chip, so "titled"
    // and "bare" differ in the title alone.
    ui::ViewDriver driver(ui::HStack({FennoluxPetView::chromeChip("Hide Pibbet", "eye.slash", true, false).accessibilityIdentifier("titled"),
                                      FennoluxPetView::chromeChip("Hide Pibbet", "eye.slash", false, false).accessibilityIdentifier("bare"),
                                      FennoluxPetView::chromeChip("Keep on top", "pin.fill", false, true).accessibilityIdentifier("on")}),
                          {400, 60});
    EXPECT_LT(driver.identifier("bare").frame().width, driver.identifier("titled").frame().width);
    EXPECT_EQ(driver.identifier("bare").frame().height, 26);
    auto symbolColour = [&](const char* id) {
        return *driver.identifier(id).find([](const ui::Node& n) { return n.kind() == ui::NodeKind::symbol; }).fill();
    };
    driver.setColorScheme(ui::ColorScheme::dark);
    // In dark a highlighted symbol has the same cream as a plain one; in light the two colours
    // part.
    EXPECT_EQ(symbolColour("on"), symbolColour("bare"));
    EXPECT_EQ(ui::Color(symbolColour("on")).hexString(), "#F5EAD8");
    driver.setColorScheme(ui::ColorScheme::light);
    EXPECT_EQ(ui::Color(symbolColour("on")).hexString(), "#3D472B");
    EXPECT_EQ(ui::Color(symbolColour("bare")).hexString(), "#201E1D");
}

struct PetSlotTest : PetViewFixture {
    std::string subtitle() { return driver->identifier("pibbet.subtitle").text(); }
    // This toggles rather than opens, so call it while the card is closed. The loop then moves on
    // by 0.3 s before the view catches up.
    void openCard() {
        pet->toggleActions();
        engine.loop.advance(0.3);
        follow();
    }
    ui::Inspected primary() { return driver->identifier("pibbet.card.primary"); }
    // Looks among the children of each accessibility element first, then among the top elements,
    // but no deeper. With no match it returns an empty element, so a check of its label fails
    // instead of the lookup.
    ui::AccessibilityElement secondary() {
        for (const auto& e : driver->accessibilityElements())
            for (const auto& child : e.children)
                if (child.identifier == "pibbet.card.secondary") return child;
        for (const auto& e : driver->accessibilityElements())
            if (e.identifier == "pibbet.card.secondary") return e;
        return {};
    }
    // The tap may queue work, so the loop is drained before the view follows; checks after a press
    // then see its result.
    void press(const char* identifier) {
        driver->tap(driver->identifier(identifier));
        engine.loop.runUntilIdle();
        follow();
    }
};

TEST_F(PetSlotTest, TheIdleBubbleSaysWhatTheNextFocusGrows) {
    startView();
    auto& config = c().timerStartConfiguration();
    const TreeSpecies& species = TreeSpecies::resolve(config.treeSpeciesID());
    // The expected sentence is put together from the current configuration, so other default
    // minutes or another tree do not break the test.
    EXPECT_EQ(speech(), "Ready when you are. " + std::to_string(config.focusMinutes()) + " minutes grows " +
                            std::string(FennoluxPetView::article(species.name)) + " " + species.name + ".");
    EXPECT_EQ(driver->accessibilityElement("pibbet.bubble").label.substr(0, 6), "PIBBET");
}

TEST_F(PetSlotTest, TheCapsuleShowsTheClockAndWhatTheFocusIsFor) {
    startView();
    c().setFocusIntention("Write the intro");
    c().startFocus();
    engine.loop.runUntilIdle();
    driver->update();
    EXPECT_TRUE(has("pibbet.capsule"));
    EXPECT_FALSE(has("pibbet.bubble"));
    EXPECT_EQ(subtitle(), "Write the intro");
    // The expected clock is formatted from the session's own remaining seconds rather than written
    // out.
    EXPECT_EQ(driver->identifier("pibbet.clock").text(), FocusClockText::clockString(c().clock().remainingWholeSeconds.get()));
    EXPECT_EQ(ui::Color(*driver->identifier("pibbet.progressArc").stroke()).hexString(), "#AEBF92");
    EXPECT_TRUE(driver->label("Pause"));

    driver->accessibilityActivate(driver->accessibilityElement("Pause"));
    engine.loop.runUntilIdle();
    driver->update();
    EXPECT_EQ(subtitle(), "Paused");
    // This is the fixed amber checked in AccentColours: pausing recolours the arc as well as
    // replacing the intention with "Paused".
    EXPECT_EQ(ui::Color(*driver->identifier("pibbet.progressArc").stroke()).hexString(), "#B68B56");
    EXPECT_TRUE(driver->label("Resume"));
    EXPECT_TRUE(driver->accessibilityActivate(driver->accessibilityElement("Show session")));
    EXPECT_EQ(timerConfigurationRequests, 1);
}

TEST_F(PetSlotTest, TheCapsuleFallsBackToTheProjectAndTitleCasesABreak) {
    start();
    // An empty intention counts as none, which lets the project name through.
    c().setFocusIntention("");
    c().startFocus();
    engine.loop.runUntilIdle();
    auto p = FennoluxPetPresentation::make(c(), engine.now(), false);
    EXPECT_EQ(FennoluxPetView::statusSubtitle(p, c()), c().projectName(c().activeSession().get()->projectId));
    finishActiveSession();
    c().startBreak();
    engine.loop.runUntilIdle();
    // A presentation is made anew after each change of state, since the earlier value still
    // describes the session before it.
    p = FennoluxPetPresentation::make(c(), engine.now(), false);
    EXPECT_EQ(FennoluxPetView::statusSubtitle(p, c()), FennoluxPetView::capitalizedWords(p.statusText));
    // Paused wins over the break's own status text.
    c().togglePause();
    p = FennoluxPetPresentation::make(c(), engine.now(), false);
    EXPECT_EQ(FennoluxPetView::statusSubtitle(p, c()), "Paused");
}

TEST_F(PetSlotTest, TheClockShrinksRatherThanWraps) {
    start();
    auto settings = c().settings().get();
    settings.focusMinutes = 180;
    // The setting has to be saved before the focus starts, so that the session runs 180 minutes
    // and the clock needs hours: 3:00:00.
    c().saveTimerSettings(settings);
    startView();
    c().startFocus();
    engine.loop.runUntilIdle();
    driver->changeEnvironment([](ui::Environment& e) { e.set<ui::DynamicTypeSizeKey>(ui::DynamicTypeSize::large); });
    driver->update();
    auto clock = driver->identifier("pibbet.clock");
    EXPECT_EQ(clock.text(), "3:00:00");
    // A height under 30 rules out a second line and the next check rules out cut text, so the
    // longer clock can fit only by shrinking.
    EXPECT_LT(clock.frame().height, 30);
    EXPECT_FALSE(clock.isTruncated());
}

TEST_F(PetSlotTest, ARunningFocusOffersPauseAndCancel) {
    startView();
    c().startFocus();
    engine.loop.runUntilIdle();
    openCard();
    EXPECT_EQ(primary().text(), "Pause");
    EXPECT_TRUE(primary().find([](const ui::Node& n) { return n.kind() == ui::NodeKind::symbol; }));
    auto cancel = secondary();
    EXPECT_EQ(cancel.label, "Cancel Session");
    EXPECT_EQ(ui::Color(*driver->identifier("pibbet.card.secondary").fill()).hexString(), "#D67E6F");
    press("pibbet.card.secondary");
    EXPECT_FALSE(c().activeSession().get());
    EXPECT_FALSE(pet->showsActions());
}

TEST_F(PetSlotTest, PausedFocusResumesAndClosesTheCard) {
    startView();
    c().startFocus();
    c().togglePause();
    engine.loop.runUntilIdle();
    openCard();
    EXPECT_EQ(primary().text(), "Resume");
    press("pibbet.card.primary");
    // The session is still there and runs again; resuming does not end it.
    EXPECT_EQ(c().activeSession().get()->status, SessionStatus::running);
    EXPECT_FALSE(pet->showsActions());
}

TEST_F(PetSlotTest, AReadyBreakStartsOrIsSkippedAndARunningBreakEnds) {
    startView();
    c().startFocus();
    finishActiveSession();
    engine.loop.advance(2);
    openCard();
    EXPECT_EQ(primary().text(), "Start Short Break");
    EXPECT_EQ(secondary().label, "Skip Break");
    // Skipping clears the waiting break and starts nothing in its place. The second round below
    // takes the other button.
    press("pibbet.card.secondary");
    EXPECT_FALSE(c().pendingBreakKind().get());
    EXPECT_FALSE(c().activeSession().get());

    c().startFocus();
    finishActiveSession();
    engine.loop.advance(2);
    openCard();
    press("pibbet.card.primary");
    // Stops the test here if no session began, because the next line dereferences it.
    ASSERT_TRUE(c().activeSession().get());
    EXPECT_NE(c().activeSession().get()->kind, SessionKind::focus);
    openCard();
    EXPECT_EQ(secondary().label, "End Break");
    press("pibbet.card.secondary");
    EXPECT_FALSE(c().activeSession().get());
}

TEST_F(PetSlotTest, APresetsEndOpensQuickFocusAndEndsNothing) {
    start();
    c().selectTimerPreset(c().timerPresets().get()[0].id);
    startView();
    c().startFocus();
    engine.loop.runUntilIdle();
    // Without a preset run the second button would not be "End Preset", and the checks below would
    // prove nothing.
    ASSERT_TRUE(c().activeTimerPresetRun().get());
    openCard();
    EXPECT_EQ(secondary().label, "End Preset");
    press("pibbet.card.secondary");
    // The button leaves both the run and its session going. It closes the card and raises one
    // request for quick focus.
    EXPECT_TRUE(c().activeTimerPresetRun().get());
    EXPECT_TRUE(c().activeSession().get());
    EXPECT_FALSE(pet->showsActions());
    EXPECT_EQ(quickFocusRequests, 1);
}

TEST_F(PetSlotTest, WithoutASecondaryActionThePrimaryTakesTheWholeWidth) {
    startView();
    openCard();   // idle: "Start Focus" alone
    EXPECT_FALSE(has("pibbet.card.secondary"));
    auto card = driver->identifier("pibbet.card").frame();
    // The lone button takes the card's width less 20, to within 1.
    EXPECT_NEAR(primary().frame().width, card.width - 20, 1);
}

TEST_F(PetSlotTest, TheCardIsCreamInLightAndNearBlackInDark) {
    startView("cream");
    c().startFocus();
    engine.loop.runUntilIdle();
    openCard();
    // The card's own fill: the largest filled shape of the card.
    auto surface = [&] {
        std::optional<ui::RGBA> fill;
        double area = 0;
        for (auto& shape : driver->identifier("pibbet.card").findAll([](const ui::Node& n) { return n.kind() == ui::NodeKind::shape; }))
            if (auto f = shape.fill(); f && shape.frame().width * shape.frame().height > area) {
                // Each larger filled shape replaces the last, so the buttons' fills lose to the
                // card's surface whatever the order of the nodes.
                area = shape.frame().width * shape.frame().height;
                fill = f;
            }
        return fill;
    };
    EXPECT_EQ(ui::Color(*surface()).hexString(), "#F5EAD8");
    // The theme is changed while the card is open, and the surface is looked up again, so this
    // also checks that a shown card follows the setting.
    platform::UserDefaults::standard().set(orvaneAppearanceThemeKey, std::string("dark"));
    driver->update();
    EXPECT_EQ(ui::Color(*surface()).hexString(), "#101510");
}

} // namespace
} // namespace orvane::testing
