// The Routines block and its preset sheet over a real controller.

#include "EditorTestSupport.h"
#include "EditorsFixture.h"

#include "platform/ui/ScreenMetrics.h"
#include "ui/design/OrvaneButtonStyles.h"
#include "ui/editors/TimerPresetEditorSheet.h"
#include "ui/editors/TimerPresetManagementView.h"

#include <gtest/gtest.h>

namespace routines_test {

using namespace orvane;
using namespace orvane::platform::ui;
using orvane::test::describe;
namespace keys = orvane::platform::display::keys;

namespace {

// Holds the routines page and the helpers that read it. Tests act through d or straight on the
// controller and presetEditor; after a direct call that changes the controller they update the
// driver before they look at the page.
struct Routines : orvane::testing::EditorsFixture {
    std::unique_ptr<ViewDriver> d;

    void show() {
        // Launches only when there is no controller yet. A test that needs its own world registry
        // must therefore set it before the first show().
        if (!controller) launch();
        d = drive(View(TimerPresetManagementView{controller.get(), &presetEditor}).padding(20), {760, 900});
        d->setColorScheme(ColorScheme::dark);
    }
    const std::vector<TimerPreset>& presets() { return controller->timerPresets().get(); }
    // Starts from the page's own draft, so lengths not set here come from the timer's settings: 25
    // and 5 minutes with the fixture's values. Returns a copy, which does not follow later changes
    // to the stored preset.
    TimerPreset addPreset(const std::string& name, std::int64_t rounds, const std::string& project) {
        TimerPreset p = TimerPresetManagementView::makeNewPresetDraft(*controller);
        p.name = name;
        p.roundCount = rounds;
        p.projectID = projectNamed(project).id;
        EXPECT_TRUE(controller->createTimerPreset(p));
        d->update();
        return p;
    }
    // A menu item's availability: a disabled item has no action.
    bool menuItemEnabled(const std::string& preset, const std::string& item) {
        // Not a mere query: an enabled item is carried out by the check itself, so asking about
        // "Move Later" moves the routine. Only a refused item leaves the menu open, and Escape
        // then closes it for the next call.
        d->tap(d->label("Options for " + preset));
        bool enabled = d->accessibilityActivate(d->accessibilityElement(item));
        if (!enabled) d->key(keys::escape);
        return enabled;
    }
    bool sheetShown() { return !d->presentations().empty() && d->presentations()[0]->kind() == PresentationKind::sheet; }
    // Picks the field by node kind and position. When there are too few of them the result is an
    // empty Inspected, not a failure here.
    Inspected sheetField(const char* kind, std::size_t index = 0) {
        auto all = d->findAll([kind](const Node& n) { return std::string_view(n.kindName()) == kind; });
        return index < all.size() ? all[index] : Inspected();
    }
    // The number field titled `title` (the row's own title reads the same).
    Inspected numberField(const std::string& title) {
        for (auto& f : d->findAll([](const Node& n) { return std::string_view(n.kindName()) == "TextField"; }))
            if (f.node().accessibility.label == title) return f;
        return Inspected();
    }
    // Sends the whole text in a single key event, while type() enters it character by character. A
    // length limit thus has to cut one large change, not just refuse the next letter.
    void paste(const std::string& text) {
        platform::display::KeyEvent e;
        e.text = text;
        d->graph().keyEvent(e);
        d->update();
    }
};

} // namespace

TEST_F(Routines, RowsShowLengthsRoundsAndProjectAndTheSelectedOne) {
    show();
    addPreset("One round", 1, "Study");
    addPreset("Two rounds", 2, "Personal");
    EXPECT_TRUE(d->text("1 round · Study"));
    EXPECT_TRUE(d->text("2 rounds · Personal"));
    EXPECT_TRUE(d->text("25 min · 5 min break"));
    EXPECT_TRUE(d->texts("Selected").empty());
    d->tap(d->text("Two rounds"));
    // The fixture brings two presets of its own, so the two added here sit at index 2 and 3.
    EXPECT_EQ(controller->selectedTimerPresetID().get(), presets()[3].id);
    EXPECT_TRUE(d->text("Selected"));
    // Pressing the selected row again changes nothing.
    d->tap(d->text("Two rounds"));
    EXPECT_EQ(controller->selectedTimerPresetID().get(), presets()[3].id);
}

TEST_F(Routines, MovesStopAtTheEndsAndDeletingTheSelectedLeavesNoneSelected) {
    show();
    // Classic 25/5 is first and Deep Work 50/10 last, so each has one direction it cannot move in.
    EXPECT_FALSE(menuItemEnabled("Classic 25/5", "Move Earlier"));
    EXPECT_FALSE(menuItemEnabled("Deep Work 50/10", "Move Later"));
    // The check also makes the move, which is why Deep Work 50/10 is first on the next line; the
    // check after that moves Classic 25/5 back.
    EXPECT_TRUE(menuItemEnabled("Classic 25/5", "Move Later"));
    EXPECT_EQ(presets()[0].name, "Deep Work 50/10");
    EXPECT_TRUE(menuItemEnabled("Classic 25/5", "Move Earlier"));
    EXPECT_EQ(presets()[0].name, "Classic 25/5");

    // Selected first, so that deleting it also has to clear the selection.
    controller->selectTimerPreset(presets()[0].id);
    d->tap(d->label("Options for Classic 25/5"));
    d->tap(d->label("Delete"));
    EXPECT_TRUE(d->text("Delete timer preset?"));
    EXPECT_TRUE(d->text("This permanently removes Classic 25/5."));
    d->tap(d->label("Cancel"));
    EXPECT_EQ(presets().size(), 2u);
    d->tap(d->label("Options for Classic 25/5"));
    d->tap(d->label("Delete"));
    // The first "Delete" is the menu item, this one the button that confirms.
    d->tap(d->label("Delete"));
    EXPECT_EQ(presets().size(), 1u);
    EXPECT_EQ(controller->selectedTimerPresetID().get(), std::nullopt);
    EXPECT_TRUE(d->texts("Selected").empty());
    // One routine: neither move is possible.
    EXPECT_FALSE(menuItemEnabled("Deep Work 50/10", "Move Earlier"));
    EXPECT_FALSE(menuItemEnabled("Deep Work 50/10", "Move Later"));
    // None left: the empty line above "New routine".
    d->tap(d->label("Options for Deep Work 50/10"));
    d->tap(d->label("Delete"));
    d->tap(d->label("Delete"));
    EXPECT_LT(d->text("No routines yet. Create one to get started.").frame().maxY(), d->label("New routine").frame().minY());
}

TEST_F(Routines, EverythingIsLockedWithASentenceWhileASessionRuns) {
    show();
    EXPECT_TRUE(d->texts("Finish the current session or routine to manage routines.").empty());
    controller->startFocus();
    d->update();
    EXPECT_TRUE(d->text("Finish the current session or routine to manage routines."));
    EXPECT_FALSE(d->label("New routine").isEnabled());
    EXPECT_FALSE(d->label("Edit").isEnabled());
    EXPECT_DOUBLE_EQ(d->text("Edit").opacity(), disabledButtonOpacity);   // and looks it
    EXPECT_FALSE(d->label("Options for Classic 25/5").isEnabled());
    // A locked row takes the tap without selecting its preset.
    d->tap(d->text("Classic 25/5"));
    EXPECT_EQ(controller->selectedTimerPresetID().get(), std::nullopt);
    d->tap(d->label("New routine"));
    EXPECT_FALSE(sheetShown());
    controller->cancelSession();
    d->update();
    EXPECT_TRUE(d->label("New routine").isEnabled());
    EXPECT_TRUE(d->texts("Finish the current session or routine to manage routines.").empty());
}

TEST(NewRoutineDraft, TakesTheTimersValuesWithinTheRoutineLimits) {
    PomodoroSettings settings;
    settings.focusMinutes = 200;
    settings.shortBreakMinutes = 0;
    settings.selectedTreeSpeciesID = "birch";
    UUID project = UUID::random();
    // This overload gets settings, project, world, position and time as arguments, so the rules
    // for a new draft can be checked without a controller or a clock.
    TimerPreset draft = TimerPresetManagementView::makeNewPresetDraft(settings, project, "   ", 3, Date(1000));
    EXPECT_EQ(draft.name, "New Preset");
    // Both lengths lie outside what a routine allows and are moved to the nearest bound: 200
    // becomes 180 and 0 becomes 1.
    EXPECT_EQ(draft.focusMinutes, 180);
    EXPECT_EQ(draft.breakMinutes, 1);
    EXPECT_EQ(draft.roundCount, 4);
    EXPECT_EQ(draft.projectID, project);
    // The world was given as blanks only, which counts as none, so the default is used.
    EXPECT_EQ(draft.worldID, "tannewyk");
    EXPECT_EQ(draft.treeSpeciesID, "birch");
    EXPECT_EQ(draft.focusIntention, std::nullopt);
    EXPECT_EQ(draft.sortOrder, 3);
    EXPECT_EQ(draft.createdAt, Date(1000));
    EXPECT_EQ(draft.updatedAt, Date(1000));
    // Blanks around a world's id are cut before it is stored.
    EXPECT_EQ(TimerPresetManagementView::makeNewPresetDraft(settings, project, " hollow ", 0, Date(0)).worldID, "hollow");
}

TEST(PresetSheet, SummaryAndHeight) {
    TimerPreset p;
    p.focusMinutes = 180;
    p.breakMinutes = 60;
    p.roundCount = 12;
    // Each round counts its focus and its break, the last one included: (180 + 60) × 12 = 2880,
    // and below (25 + 5) × 4 = 120.
    EXPECT_EQ(TimerPresetEditorSheet::summaryLine(p), "180/60 × 12 · 2880 min total");
    p.focusMinutes = 25;
    p.breakMinutes = 5;
    p.roundCount = 4;
    EXPECT_EQ(TimerPresetEditorSheet::summaryLine(p), "25/5 × 4 · 120 min total");
    // The results fit the visible height less 100, held between 200 and 680. So 600 gives 500, 900
    // would give 800 and is cut to 680, and 250 would give 150 and is raised to 200. An unknown
    // height gives the full 680.
    for (auto [visible, height] : {std::pair{std::optional<double>(600), 500.0}, std::pair{std::optional<double>(900), 680.0},
                                   std::pair{std::optional<double>(250), 200.0}, std::pair{std::optional<double>(40), 200.0},
                                   std::pair{std::optional<double>(), 680.0}})
        EXPECT_EQ(TimerPresetEditorSheet::sheetHeight(visible), height);
}

TEST_F(Routines, NewRoutineOpensTheSheetSizedToTheScreenAndCreatesIt) {
    show();
    // Set before the sheet opens; the height of 500 checked below follows from these 600 points.
    d->changeEnvironment([](Environment& e) { e.set<MainScreenVisibleHeightKey>(600.0); });
    d->tap(d->label("New routine"));
    ASSERT_TRUE(sheetShown());
    EXPECT_TRUE(d->text("Create timer preset"));
    EXPECT_EQ(d->text("Create timer preset").font(), Font::named("Caprasimo-Regular", 24));
    EXPECT_EQ(d->presentations()[0]->frame().height, 500);
    EXPECT_EQ(d->presentations()[0]->frame().width, 520);
    EXPECT_TRUE(d->text("25/5 × 4 · 120 min total"));
    // Only available worlds are offered; the default one is.
    EXPECT_TRUE(d->text("Tannewyk"));

    d->tap(sheetField("TextField"));
    d->key('a', command);
    d->type("Mornings");
    d->tap(d->label("Create Preset"));
    EXPECT_FALSE(sheetShown());
    EXPECT_EQ(presets().back().name, "Mornings");
    // The two presets already there have taken the places before it, so the new one goes to the
    // end.
    EXPECT_EQ(presets().back().sortOrder, 2);
    EXPECT_TRUE(d->text("Mornings"));
}

TEST_F(Routines, TheSheetCutsTheNameAndTheIntentionAndSumsTheRoutine) {
    show();
    d->tap(d->label("Edit"));
    ASSERT_TRUE(sheetShown());
    EXPECT_TRUE(d->text("Edit timer preset"));
    EXPECT_TRUE(d->text("Save Changes"));
    d->tap(sheetField("TextField"));
    d->key('a', command);
    // One character short of the limit of 30: the typed "n" still fits, and the "x" after it is
    // dropped.
    paste(std::string(29, 'n'));
    d->type("n");
    EXPECT_EQ(presetEditor.draft.get()->name, std::string(30, 'n'));
    d->type("x");
    EXPECT_EQ(presetEditor.draft.get()->name, std::string(30, 'n'));
    // A paste of 200 characters into the intention keeps 120.
    d->tap(d->label("Focus intention, optional"));
    paste(std::string(200, 'i'));
    EXPECT_EQ(presetEditor.draft.get()->focusIntention, std::string(120, 'i'));
    // The lengths at their bounds give the longest summary.
    for (auto [title, typed] : {std::pair{"Focus", "500"}, std::pair{"Break", "90"}, std::pair{"Rounds", "40"}}) {
        std::string field = title;
        d->tap(numberField(field));
        d->key('a', command);
        paste(typed);
        // Leaves the field before the next one is edited.
        d->key(keys::tab);
    }
    d->update();
    EXPECT_TRUE(d->text("180/60 × 12 · 2880 min total"));
}

TEST_F(Routines, ClosingTheSheetAsksOnlyAboutChanges) {
    show();
    // The ways to close share one rule, so each is run against the same steps: untouched, changed
    // and kept, then changed and discarded.
    struct Close {
        const char* name;
        std::function<void(Routines&)> close;
    };
    const Close closes[] = {
        {"Cancel", [](Routines& t) { t.d->tap(t.d->label("Cancel")); }},
        {"close button", [](Routines& t) { t.d->tap(t.d->label("Close preset editor")); }},
        {"Escape", [](Routines& t) { t.d->key(keys::escape); }},
        {"Ctrl+W", [](Routines& t) { t.d->key('w', command); }},
        {"the system", [](Routines& t) { t.d->presentations()[0]->dismiss(); t.d->update(); }},
    };
    for (const Close& c : closes) {
        SCOPED_TRACE(c.name);
        // Untouched: closes at once.
        d->tap(d->label("New routine"));
        ASSERT_TRUE(sheetShown());
        c.close(*this);
        EXPECT_FALSE(sheetShown());
        // Changed: asks, and a host's follow-up is dropped.
        d->tap(d->label("New routine"));
        // Any value other than the draft's 4 rounds makes it count as changed.
        presetEditor.draft.modify([](std::optional<TimerPreset>& p) { p->roundCount = 6; });
        int followUps = 0;
        // Stands for a host that waits for the sheet to close. A close by the user cancels that
        // wait, so the count stays 0 even after the changes are discarded.
        presetEditor.afterDismiss = [&] { ++followUps; };
        c.close(*this);
        EXPECT_TRUE(d->text("Discard unsaved changes?"));
        EXPECT_TRUE(d->text("Your preset changes have not been saved."));
        EXPECT_TRUE(presetEditor.draft.get());
        d->tap(d->label("Keep Editing"));
        EXPECT_TRUE(sheetShown());
        EXPECT_EQ(presetEditor.draft.get()->roundCount, 6);
        EXPECT_TRUE(d->texts("Discard unsaved changes?").empty());
        // Keeping the draft does not settle the matter for good: the second close asks again.
        c.close(*this);
        d->tap(d->label("Discard Changes"));
        EXPECT_FALSE(sheetShown());
        EXPECT_EQ(followUps, 0);
    }
}

TEST_F(Routines, TheSheetShowsWhyItCannotSaveAndKeepsTheDraft) {
    show();
    d->tap(d->label("Edit"));
    writesFail = true;
    presetEditor.draft.modify([](std::optional<TimerPreset>& p) { p->name = "Evenings"; });
    // Return in the sheet saves, as the button does.
    d->key(keys::returnKey);
    ASSERT_TRUE(presetEditor.error.get());
    EXPECT_TRUE(d->text(*presetEditor.error.get()));
    EXPECT_EQ(describe(*d->text(*presetEditor.error.get()).fill()), "#D67E6F");
    EXPECT_TRUE(sheetShown());
    writesFail = false;

    // While a session runs: the form and the save button are disabled, Cancel still works.
    controller->startFocus();
    d->update();
    EXPECT_TRUE(d->text("Finish the current session or routine before saving. Your draft is kept here."));
    EXPECT_FALSE(d->label("Save Changes").isEnabled());
    EXPECT_FALSE(sheetField("TextField").isEnabled());
    // The draft still holds the unsaved name "Evenings", so Cancel asks before it closes.
    d->tap(d->label("Cancel"));
    d->tap(d->label("Discard Changes"));
    EXPECT_FALSE(sheetShown());
}

TEST_F(Routines, OnlyAvailableWorldsAreOffered) {
    // A copy, so the worlds added here do not reach the shared registry that others read.
    WorldRegistry worlds = WorldRegistry::shared();
    // Copied from a complete definition, so the added worlds differ only in id, name and
    // availability.
    WorldDefinition soon = worlds.definitions[0];
    soon.id = "hollow";
    soon.displayName = "Hollow";
    soon.availability = WorldAvailability::comingSoon;
    WorldDefinition closed = soon;
    closed.id = "ember";
    closed.displayName = "Ember";
    closed.availability = WorldAvailability::unavailable;
    WorldDefinition open = soon;
    open.id = "meadow";
    open.displayName = "Meadow";
    open.availability = WorldAvailability::available;
    worlds.definitions.insert(worlds.definitions.end(), {soon, closed, open});
    // Must come before show(), which launches the controller.
    registry = &worlds;
    show();
    d->tap(d->label("New routine"));
    // Tapping the current world opens the list of choices.
    d->tap(d->text("Tannewyk"));
    EXPECT_TRUE(d->text("Meadow"));
    EXPECT_TRUE(d->texts("Hollow").empty());
    EXPECT_TRUE(d->texts("Ember").empty());
    d->tap(d->text("Meadow"));
    EXPECT_EQ(presetEditor.draft.get()->worldID, "meadow");
}

} // namespace routines_test
