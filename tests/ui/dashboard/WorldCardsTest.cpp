// The World page's cards and controls on their own: the library of worlds, the chapter card, the
// view switch and the display chip.

#include "ui/timer/TimerFixture.h"

#include "platform/ui/ViewDriver.h"
#include "ui/dashboard/DashboardWorldSection.h"
#include "ui/dashboard/WorldChapterCard.h"
#include "ui/dashboard/WorldDisplayChip.h"
#include "ui/dashboard/WorldLibraryCard.h"
#include "ui/dashboard/WorldSectionSwitch.h"
#include "ui/design/ColorFromHex.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

using namespace platform::ui;

// The whole tree is searched and the complete help text must match. The string is wrapped in an
// optional because a node may carry no help, and such a node then compares unequal even to an
// empty string.
bool hasHelp(ViewDriver& d, const std::string& help) {
    return !d.findAll([&](const Node& n) { return n.help == std::optional(help); }).empty();
}

// The result is a reference into the shared registry's list, which must not be empty. Tests that
// change the registry do so on a copy, so this reference stays good.
const WorldDefinition& tannewyk() { return WorldRegistry::shared().definitions.front(); }
// Both texts derive from the id: "ember" gives the name "World ember" and the descriptor "ember
// descriptor.", which is where the expected strings in the tests come from.
WorldDefinition world(std::string id, WorldAvailability availability) {
    return {.id = id, .displayName = "World " + id, .descriptor = id + " descriptor.", .systemImage = "leaf", .availability = availability};
}

// Holds a card, records what its callbacks report and drives it in a view. Card fields have to be
// set before the first d() or row(), since the view is built from the card then and reused
// afterwards.
struct Library {
    WorldLibraryCard card;
    std::vector<std::string> activated;
    int overviews = 0;
    std::unique_ptr<ViewDriver> driver;

    // Tannewyk is the active world in every test, while the browsed one can be chosen. Both
    // callbacks capture this, so a Library must stay at the address where it was constructed.
    explicit Library(std::vector<WorldDefinition> worlds, std::string browsed = "tannewyk") {
        card.worlds = std::move(worlds);
        card.activeWorldID = "tannewyk";
        card.browsedWorldID = Binding<std::string>::variable(std::move(browsed));
        card.activeWorldProgress = WorldProgressSummary{2, 37, 500};
        card.onShowChapterOverview = [this] { ++overviews; };
        card.onActivate = [this](const std::string& id) { activated.push_back(id); };
    }
    // The driver is built on the first call, which leaves a test time to change the card after
    // construction, as with canSelectWorld or activeWorldProgress.
    ViewDriver& d() {
        if (!driver) driver = std::make_unique<ViewDriver>(View(card).frame({.width = 300}), Size{300, 640});
        return *driver;
    }
    // List rows are found by accessibility label, the display name plus " world". For "World
    // ember" that makes "World ember world".
    Inspected row(const std::string& displayName) { return d().label(displayName + " world"); }
};

// An empty list acts like a list of one: displayedWorld() falls back to the registry's first
// world. The missing "Tannewyk world" label is what proves that no list is drawn, because that
// label belongs to a row.
TEST(WorldLibrary, OneWorldOrNoneShowsTheFirstWorldWithoutAList) {
    for (auto worlds : {std::vector<WorldDefinition>{tannewyk()}, std::vector<WorldDefinition>{}}) {
        Library l(worlds);
        EXPECT_TRUE(l.d().text("Tannewyk"));
        EXPECT_TRUE(l.d().text("Current world"));
        EXPECT_FALSE(l.d().label("Tannewyk world"));
        EXPECT_FALSE(l.d().text("More living focus worlds can be added here without changing your session history."));
        EXPECT_TRUE(l.d().label("Chapter Overview"));
        EXPECT_EQ(l.card.displayedWorld(), tannewyk());
    }
}

// Browsing and using are separate steps. A tap on the row moves the browsed id to "ember", yet the
// button for using that world stays disabled and the activation callback is never reached.
TEST(WorldLibrary, AComingSoonWorldCanBeBrowsedButNotUsed) {
    Library l({tannewyk(), world("ember", WorldAvailability::comingSoon)});
    // Two worlds are listed but the count is 1, as a world that is coming soon is not counted as
    // available.
    EXPECT_TRUE(l.d().text("1 available"));
    EXPECT_TRUE(l.d().text("Soon"));
    EXPECT_EQ(l.d().accessibilityElement("World ember world").value, "Coming soon");
    EXPECT_EQ(l.d().accessibilityElement("Tannewyk world").value, "Active");
    EXPECT_TRUE(l.d().text("Active world"));
    EXPECT_TRUE(l.d().label("Chapter 2 progress"));

    l.d().tap(l.row("World ember"));
    EXPECT_EQ(l.card.browsedWorldID.get(), "ember");
    // The tap has written to the binding; the update rebuilds the view from it before the button
    // for the newly browsed world is looked up.
    l.d().update();
    auto use = l.d().label("Use This World");
    ASSERT_TRUE(use);
    EXPECT_FALSE(use.isEnabled());
    EXPECT_FALSE(l.d().label("Chapter 2 progress")) << "the progress belongs to the active world";
    EXPECT_FALSE(l.d().label("Chapter Overview"));
    // Tapping the disabled button checks the behaviour as well as the flag: no id may be recorded.
    l.d().tap(use);
    EXPECT_TRUE(l.activated.empty());
}

// The same tap is made in both runs. With canSelect true it records "lumen" once; with false the
// button is disabled, its help gives the reason and the record stays empty.
TEST(WorldLibrary, AnAvailableWorldIsUsedThroughTheCallbackUnlessSomethingRuns) {
    for (bool canSelect : {true, false}) {
        Library l({tannewyk(), world("lumen", WorldAvailability::available)}, "lumen");
        l.card.canSelectWorld = canSelect;
        auto use = l.d().label("Use This World");
        EXPECT_EQ(use.isEnabled(), canSelect);
        EXPECT_TRUE(hasHelp(l.d(), canSelect ? "Use this world for future world elements."
                                             : "Finish the current session before changing worlds."));
        l.d().tap(use);
        EXPECT_EQ(l.activated, canSelect ? std::vector<std::string>{"lumen"} : std::vector<std::string>{});
    }
}

// Unlike a world that is coming soon, an unavailable one cannot even be browsed, so the browsed id
// remains at its starting value after the tap.
TEST(WorldLibrary, AnUnavailableRowTakesNoClick) {
    Library l({tannewyk(), world("void", WorldAvailability::unavailable)});
    EXPECT_FALSE(l.row("World void").isEnabled());
    l.d().tap(l.row("World void"));
    EXPECT_EQ(l.card.browsedWorldID.get(), "tannewyk");
    EXPECT_EQ(l.d().accessibilityElement("World void world").value, "Unavailable");
}

// An id that matches no listed world falls back to the active world. The button for using a world
// is then absent, since the displayed world is already the one in use.
TEST(WorldLibrary, AnUnknownBrowsedWorldShowsTheActiveOne) {
    Library l({tannewyk(), world("lumen", WorldAvailability::available)}, "nowhere");
    EXPECT_EQ(l.card.displayedWorld().id, "tannewyk");
    EXPECT_TRUE(l.d().text("Active world"));
    EXPECT_FALSE(l.d().text("Use This World"));
}

// The fraction is clamped to at most 1 and the remaining places to at least 0, while the count
// itself is shown as it is. So 620 of 500 gives a full bar and 0 places instead of -120, and 37 of
// 500 gives 0.074 and 463.
TEST(WorldLibrary, ProgressHoldsItsBarAndRemainingPlacesInRange) {
    struct Row {
        WorldProgressSummary progress;
        double fraction;
        const char* value;
    };
    // The first row guards the division: a total of 0 has to give a fraction of 0, not a NaN.
    const Row rows[] = {
        {{1, 0, 0}, 0, "0 of 0 world elements, 0 places remaining"},
        {{3, 620, 500}, 1, "620 of 500 world elements, 0 places remaining"},
        {{2, 37, 500}, 0.074, "37 of 500 world elements, 463 places remaining"},
    };
    for (const auto& row : rows) {
        EXPECT_DOUBLE_EQ(row.progress.fraction(), row.fraction);
        Library l({tannewyk(), world("lumen", WorldAvailability::available)});
        l.card.activeWorldProgress = row.progress;
        EXPECT_EQ(l.d().accessibilityElement("Chapter " + std::to_string(row.progress.worldNumber) + " progress").value, row.value);
    }
    // A card with a single world shows the progress too, again with the real count of 620 beside a
    // remainder held at 0.
    Library capped({tannewyk()});
    capped.card.activeWorldProgress = WorldProgressSummary{3, 620, 500};
    EXPECT_TRUE(capped.d().text("620 / 500"));
    EXPECT_TRUE(capped.d().text("0 places remaining"));
}

// Lumen is available here, so it is not availability that hides the button. It appears once the
// first world's row has been tapped, and one tap on it reports exactly once.
TEST(WorldLibrary, OnlyTheFirstWorldOffersItsChapters) {
    Library l({tannewyk(), world("lumen", WorldAvailability::available)}, "lumen");
    EXPECT_FALSE(l.d().label("Chapter Overview"));
    l.d().tap(l.row("Tannewyk"));
    l.d().tap(l.d().label("Chapter Overview"));
    EXPECT_EQ(l.overviews, 1);
}

TEST(WorldChapterSentence, CountsTheFocusSessionsLeft) {
    // The sentence depends on total minus done: 500 - 499 = 1 takes the singular, 2 the plural
    // with its own verb form. A remainder of zero or less, such as 5 - 12 = -7, counts as
    // complete, and so does 0 of 0.
    const std::pair<WorldProgressSummary, const char*> rows[] = {
        {{1, 499, 500}, "1 more focus session completes this chapter."},
        {{1, 498, 500}, "2 more focus sessions complete this chapter."},
        {{1, 500, 500}, "This chapter is complete. The next focus opens a new one."},
        {{1, 0, 0}, "This chapter is complete. The next focus opens a new one."},
        {{1, 12, 5}, "This chapter is complete. The next focus opens a new one."},
    };
    for (const auto& [progress, sentence] : rows) EXPECT_EQ(WorldChapterCard::chapterSentence(progress), sentence);
}

// Drives a chapter card on the timer fixture's own run loop and counts the presses of its button
// in planted. Each test calls launch() before the first d(), where the card is built.
struct ChapterCard : testing::TimerFixture {
    int planted = 0;
    std::unique_ptr<ViewDriver> driver;
    ViewDriver& d() {
        if (!driver)
            driver = std::make_unique<ViewDriver>(WorldChapterCard{c(), [this] { ++planted; }}, Size{300, 400},
                                                  Environment{}.withRunLoop(engine.loop));
        return *driver;
    }
    // The label contains the tree's name, so it is worked out from a new card at each call. After
    // a change of tree or session the driven view needs update() before this lookup can match it.
    Inspected menu() { return d().label("Next tree: " + WorldChapterCard{c(), {}}.nextTreeSpecies().name); }
};

// One button serves both states. Its text changes from planting to opening the focus view when a
// focus starts, but the tap still arrives at the same callback, counted in planted.
TEST_F(ChapterCard, WhileAFocusRunsTheTreeWaitsAndTheButtonOpensTheFocus) {
    launch();
    EXPECT_TRUE(menu().isEnabled());
    EXPECT_TRUE(hasHelp(d(), "Choose the tree for your next focus"));
    EXPECT_TRUE(d().text("Plant the next one"));
    c().startFocus();
    d().update();
    EXPECT_FALSE(menu().isEnabled());
    EXPECT_TRUE(hasHelp(d(), "Available when no focus is running"));
    d().tap(d().text("Open focus view"));
    EXPECT_EQ(planted, 1);
}

TEST_F(ChapterCard, APendingBreakLocksTheTreeButStillPlants) {
    launch();
    c().startFocus();
    finishActiveSession();
    // The precondition is asserted first: without a pending break the checks below would be
    // testing an ordinary idle card.
    ASSERT_TRUE(c().pendingBreakKind().get());
    d().update();
    EXPECT_FALSE(menu().isEnabled());
    EXPECT_TRUE(d().text("Plant the next one"));
}

// While a preset is selected, a chosen tree is written to the launch draft and the saved settings
// keep the earlier one. The card must show the draft's tree.
TEST_F(ChapterCard, WithAPresetTheChosenTreeGoesToItsDraftAndShows) {
    launch();
    config().selectTimerPreset(classic().id);
    const std::string before = c().settings().get().selectedTreeSpeciesID;
    const auto& species = ForestTheme::active().treeSpecies;
    // Picks a species that differs from the current one, so the choice is a real change. The
    // active theme must offer at least one such species, as the search result is dereferenced
    // directly.
    const TreeSpecies& other = *std::find_if(species.begin(), species.end(), [&](const TreeSpecies& s) {
        return s.id != config().treeSpeciesID();
    });
    WorldChapterCard{c(), {}}.chooseSpecies(other.id);
    EXPECT_EQ(c().timerPresetLaunchDraft().get()->treeSpeciesID, other.id);
    EXPECT_EQ(c().settings().get().selectedTreeSpeciesID, before);
    d().update();
    EXPECT_TRUE(d().text(other.name));
}

TEST_F(ChapterCard, AnotherWorldOpensWithItsDescriptor) {
    // A copy of the registry is extended, which keeps the shared one unchanged for other tests. It
    // is put in place before launch().
    WorldRegistry two = WorldRegistry::shared();
    two.definitions.push_back({.id = "lumen", .displayName = "Lumen", .descriptor = "A lantern valley.", .systemImage = "leaf"});
    registry = &two;
    launch();
    c().setActiveWorld("lumen");
    EXPECT_TRUE(d().text("A lantern valley."));
    EXPECT_FALSE(d().text("1 more focus session completes this chapter."));
}

// Matching is exact in case and spacing, so "archive " with its trailing blank fails. "Chapters"
// is the title shown for the archive section, not its raw value, and is refused as well.
TEST(DashboardWorldSectionValues, OnlyTheExactRawValuesMakeASection) {
    EXPECT_EQ(dashboardWorldSectionFromString("live"), DashboardWorldSection::live);
    EXPECT_EQ(dashboardWorldSectionFromString("archive"), DashboardWorldSection::archive);
    for (const char* text : {"Live", "Chapters", "", "archive "}) EXPECT_EQ(dashboardWorldSectionFromString(text), std::nullopt) << text;
}

// The second field tells whether the switch lies on the map. There the selected and unselected
// text colours are the same in both schemes; on a page the selected text changes with the scheme.
TEST(WorldSectionSwitchLook, KeepsLightTextOnTheMapAndFollowsTheLookOnAPage) {
    ViewDriver d(WorldSectionSwitch{Binding<DashboardWorldSection>::constant(DashboardWorldSection::live), true}, {300, 60});
    for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        d.setColorScheme(scheme);
        EXPECT_EQ(d.text("Live").fill(), colorFromHex("#101510").resolve(scheme)) << int(scheme);
        EXPECT_EQ(d.text("Chapters").fill(), colorFromHex("#F5EAD8").resolve(scheme));
    }
    ViewDriver page(WorldSectionSwitch{Binding<DashboardWorldSection>::constant(DashboardWorldSection::live), false}, {300, 60});
    page.setColorScheme(ColorScheme::light);
    EXPECT_EQ(page.text("Live").fill(), colorFromHex("#201E1D").resolve(ColorScheme::light));
    page.setColorScheme(ColorScheme::dark);
    EXPECT_EQ(page.text("Live").fill(), colorFromHex("#F5EAD8").resolve(ColorScheme::dark));
}

// A tap writes the section through the binding. Tapping the segment that is already selected
// leaves it selected, so the switch never toggles back.
TEST(WorldSectionSwitchLook, ASegmentSetsItsSectionAndCarriesTheSelection) {
    auto selection = Binding<DashboardWorldSection>::variable(DashboardWorldSection::live);
    ViewDriver d(WorldSectionSwitch{selection, false}, {300, 60});
    EXPECT_TRUE(d.accessibilityElement("Live").has(AccessibilityTrait::selected));
    EXPECT_FALSE(d.accessibilityElement("Chapters").has(AccessibilityTrait::selected));
    d.tap(d.text("Chapters"));
    EXPECT_EQ(selection.get(), DashboardWorldSection::archive);
    d.tap(d.text("Chapters"));
    EXPECT_EQ(selection.get(), DashboardWorldSection::archive);
}

// The hidden flag is decided before the mode: both modes give the same slashed symbol and text
// when hidden, and differ only when visible.
TEST(WorldDisplayChipText, HiddenComesFirst) {
    using M = WallpaperDisplayMode;
    struct Row {
        M mode;
        bool hidden;
        const char* symbol;
        const char* text;
    };
    const Row rows[] = {
        {M::allScreens, true, "rectangle.on.rectangle.slash", "Hidden from your desktop"},
        {M::mainScreen, true, "rectangle.on.rectangle.slash", "Hidden from your desktop"},
        {M::allScreens, false, "display.2", "Visible on all displays"},
        {M::mainScreen, false, "display", "Visible on your main display"},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(WorldDisplayChip::systemImage(r.mode, r.hidden), r.symbol);
        EXPECT_EQ(WorldDisplayChip::stateText(r.mode, r.hidden), r.text);
    }
    int changes = 0;
    ViewDriver d(WorldDisplayChip{M::mainScreen, false, [&] { ++changes; }}, {400, 60});
    d.tap(d.text("Change"));
    EXPECT_EQ(changes, 1);
}

} // namespace
} // namespace orvane
