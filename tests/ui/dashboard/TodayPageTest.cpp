/*
 * Checks the Today page from top to bottom: header, start card, routine tiles, break controls,
 * repeat list, session list, day bar, world stage and routine strip. Pure rules such as rounding
 * and widths are called directly on the view type. Everything else launches the program on stored
 * records, moves it with the controller or the loop's clock, and reads either a new `page()` value
 * or the texts on the driver. A driver must be reset before a relaunch or a change of size,
 * because it keeps the page it was made with.
 */
#include "TodayPageFixture.h"

#include "platform/foundation/DateFormatter.h"
#include "platform/runloop/SignificantTimeChange.h"
#include "platform/ui/Presentation.h"
#include "support/SnapshotSupport.h"
#include "support/TestPaths.h"
#include "ui/design/DesignTestSupport.h"
#include "ui/design/OrvaneButtonStyles.h"
#include "stats/history/SessionExplorerSupport.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

using namespace platform::ui;
using testing::utc;
using Page = TodayDashboardView;

struct TodayPage : testing::TodayPageFixture {
    // Starts from a copy of the classic preset, so fields not named here keep valid values. It
    // needs a launched controller, which must accept the preset.
    TimerPreset preset(const std::string& name, std::int64_t focus, std::int64_t pause, std::int64_t rounds) {
        TimerPreset p = classic();
        p.id = UUID::random();
        p.name = name;
        p.focusMinutes = focus;
        p.breakMinutes = pause;
        p.roundCount = rounds;
        // The number of existing presets is the next free place, so the new one sorts last: with
        // two stored it gets 2.
        p.sortOrder = static_cast<std::int64_t>(c().timerPresets().get().size());
        EXPECT_TRUE(c().createTimerPreset(p));
        return p;
    }
    std::vector<std::string> visibleNames() {
        std::vector<std::string> names;
        for (const auto& p : page().visibleTimerPresets()) names.push_back(p.name);
        return names;
    }
    // A preset run whose first focus and break are done.
    void runAwaitingFocus() {
        // The first finish ends the focus, after which the break of a preset run starts on its
        // own; the second ends that break. The run then waits for the person to start round two.
        config().selectTimerPreset(classic().id);
        c().startFocus();
        finishActiveSession();
        finishActiveSession();
        ASSERT_EQ(c().activeTimerPresetRun().get()->phase, TimerPresetRunPhase::awaitingFocus);
    }
};

// ---- Header.

TEST(TodayHeader, FiguresRoundMinutesAndChooseTheirWords) {
    struct Case {
        TodayFocusSummary summary;
        std::vector<Page::HeaderFigure> figures;
    };
    // The summary lists sessions, elements and focused seconds, then a value the figures do not
    // use. Minutes round to the nearest: 89 s gives 1, 90 s gives 2 and 29 s gives 0. A count of
    // one takes the singular word.
    const std::vector<Case> cases = {
        {{}, {{"0", "min focused"}, {"0", "sessions"}, {"0", "world elements"}}},
        {{1, 1, 1500, 0}, {{"25", "min focused"}, {"1", "session"}, {"1", "world element"}}},
        {{2, 3, 89, 600}, {{"1", "min focused"}, {"2", "sessions"}, {"3", "world elements"}}},
        {{1, 0, 90, 0}, {{"2", "min focused"}, {"1", "session"}, {"0", "world elements"}}},
        {{1, 0, 29, 0}, {{"0", "min focused"}, {"1", "session"}, {"0", "world elements"}}},
    };
    for (const auto& c : cases) EXPECT_EQ(Page::headerFigures(c.summary), c.figures);
}

TEST_F(TodayPage, HeaderCountsTodaysCompletedFocusByItsEnd) {
    // The session from 23:50 yesterday lasts 30 minutes and ends at 00:20 today, so it counts in
    // full: 25 + 30 = 55 minutes in two sessions. The cancelled one and the one from yesterday
    // noon are left out.
    launchWith({focus(todayAt(9), 1500), focus(todayAt(8), 600, SessionStatus::cancelled),
                focus(utc(2026, 3, 1, 23, 50), 1800), focus(utc(2026, 3, 1, 12), 1500)},
               {object(todayAt(9, 25)), object(utc(2026, 3, 1, 12, 25))});
    auto figures = Page::headerFigures(today().summary);
    EXPECT_EQ(figures[0].value, "55");
    EXPECT_EQ(figures[1].value, "2");
    EXPECT_EQ(figures[2].value, "1");
    EXPECT_EQ(figures[2].label, "world element");
    EXPECT_TRUE(d().text("Today"));
    EXPECT_TRUE(d().text("Monday, 2 March"));
}

TEST_F(TodayPage, FiguresKeptBetweenRebuildsMoveWithTheHistoryTheProjectsAndTheDay) {
    launchWith({focus(todayAt(9), 1500)});
    auto shows = [this](const std::vector<std::string>& expected) {
        // A publish that changes nothing the page shows still rebuilds it.
        c().setRenderingThrottled(!c().isRenderingThrottled().get());
        d().update();
        std::vector<std::string> shown;
        // The words come from a newly computed summary, but the figure is read from the driver:
        // the parent of the label holds number and word together, as in "25 min focused".
        for (const auto& figure : Page::headerFigures(today().summary)) shown.push_back(d().text(figure.label).parent().text());
        EXPECT_EQ(shown, expected);
    };
    shows({"25 min focused", "1 session", "0 world elements"});
    EXPECT_TRUE(d().text("Repeat recent"));

    // One more focus of 25 minutes brings the day to 50 and plants the first element.
    c().startFocus();
    finishActiveSession();
    shows({"50 min focused", "2 sessions", "1 world element"});

    // Archiving the project leaves its sessions in the day's figures. Its setup can no longer be
    // repeated, and as it was the one setup offered, the whole row goes.
    c().archiveProject(work);
    shows({"50 min focused", "2 sessions", "1 world element"});
    EXPECT_TRUE(d().texts("Repeat recent").empty());

    // Moves to 09:00 the next day with no new record, so the figures fall to zero through the
    // change of day alone.
    engine.loop.advance(utc(2026, 3, 3, 9) - engine.now());
    shows({"0 min focused", "0 sessions", "0 world elements"});
}

TEST_F(TodayPage, FollowsMidnightANewZoneAndASetClockAsAFreshPageShowsThem) {
    launchWith({focus(todayAt(9), 1500)});
    // The yardstick is a second driver built at that moment on the same controller and loop. The
    // long-lived page must show exactly the same texts.
    auto fresh = [this] {
        platform::ui::ViewDriver other(page(), {1320, 820}, platform::ui::Environment{}.withRunLoop(engine.loop));
        return other.shownTexts();
    };
    for (bool focusing : {false, true}) {
        SCOPED_TRACE(focusing ? "with a focus running" : "idle");
        // The idle pass starts on 2 March and ends at 00:02 on 3 March. The second starts on 4
        // March at 23:58, so the step to it always goes forward.
        engine.loop.advance(utc(2026, 3, 2 + (focusing ? 2 : 0), 23, 58) - engine.now());
        if (focusing) c().startFocus();
        d().update();
        engine.loop.advance(4 * 60);  // two minutes after midnight: nothing else changed
        EXPECT_EQ(d().shownTexts(), fresh()) << "after midnight";
        {
            // The Tokyo calendar is in force inside this block and the earlier one returns at its
            // end, which is why the change is announced once more after the block.
            testing::ScopedCalendar tokyo(platform::Calendar("Asia/Tokyo"));
            engine.loop.timeChanges().notify();  // as the zone folder's watch reports it
            EXPECT_EQ(d().shownTexts(), fresh()) << "in a new zone";
        }
        engine.loop.timeChanges().notify();
        engine.loop.setNow(engine.now() - 86400);  // the clock set back a day
        engine.loop.runUntilIdle();
        EXPECT_EQ(d().shownTexts(), fresh()) << "after the clock was set";
        // Puts the day back, so that the second pass starts from the time the first one had
        // reached.
        engine.loop.setNow(engine.now() + 86400);
        engine.loop.runUntilIdle();
    }
}

TEST(TodayHeaderDate, ReadsInEnglishWhateverTheLanguage) {
    // A German locale is current, yet weekday and month must read in English. Noon UTC falls on
    // the same day in Berlin.
    testing::ScopedCalendar german(platform::Calendar("Europe/Berlin", 0, "de_DE"));
    EXPECT_EQ(Page::headerDateText(utc(2026, 12, 11, 12)), "Friday, 11 December");
}

TEST_F(TodayPage, HalloweenNoticeLeavesWhileASessionRuns) {
    launch();
    EXPECT_TRUE(d().text("An autumn evening in your forest"));
    c().startFocus();
    EXPECT_TRUE(d().texts("An autumn evening in your forest").empty());
}

// ---- Start card head, inputs and status line.

TEST(TodayStartRow, StacksBelow620PointsOnceMeasured) {
    EXPECT_TRUE(Page::stacksStartRow(619));
    EXPECT_FALSE(Page::stacksStartRow(620));
    // A width of 0 stands for a card not measured yet and counts as wide, so the row does not
    // start out stacked.
    EXPECT_FALSE(Page::stacksStartRow(0));
}

TEST_F(TodayPage, NarrowCardPutsTheStartButtonUnderTheWorldElement) {
    launch();
    auto start = [&] { return d().identifier("today.start").frame(); };
    auto lines = [&] { return d().text(page().plantingLine()).frame(); };
    // Side by side, the middles of the button and the planting line lie within 20 points of each
    // other.
    EXPECT_NEAR(start().midY(), lines().midY(), 20);
    // Without the reset the call below would return the wide driver and ignore the new size.
    driver.reset();
    d({1000, 900});
    EXPECT_GT(start().minY(), lines().maxY());
}

TEST_F(TodayPage, RepeatRecentOffersAtMostThreeAndHidesWhenEmpty) {
    launch();
    EXPECT_TRUE(d().texts("Repeat recent").empty());
    driver.reset();
    std::vector<FocusSession> ten;
    // Five sessions on 20 February and five on the 21st, 10 to 19 minutes long. All ten differ in
    // minutes, so it is the limit and not the merging of equal setups that leaves three.
    for (int i = 0; i < 10; ++i) ten.push_back(focus(utc(2026, 2, 20 + i / 5, 9 + i), 60.0 * (10 + i)));
    // The callback fills the store as part of the relaunch, so the new run finds the sessions as
    // history.
    relaunch(0, [&] {
        for (const auto& s : ten) store->upsertSession(s);
        store->save();
    });
    EXPECT_EQ(page().recentSetups().size(), 3u);
    EXPECT_TRUE(d().text("Repeat recent"));
}

TEST_F(TodayPage, InputsFollowWhetherTasksAreUsable) {
    launch();
    EXPECT_TRUE(d().text("Intention"));
    EXPECT_TRUE(d().texts("Task from Reminders").empty());
    driver.reset();
    storeLinkedTasks();
    relaunch();
    loadTaskLists();
    ASSERT_TRUE(c().taskSync().isUsable());
    EXPECT_TRUE(d().text("Task from Reminders"));
    // During a break the chooser stays, disabled.
    c().startFocus();
    finishActiveSession();
    // The break is started by hand, as no preset is selected here. The session that now runs is
    // what the status line asks to finish.
    c().startBreak();
    EXPECT_TRUE(d().text("Task from Reminders"));
    EXPECT_EQ(page().statusLine(std::nullopt)->message, "Finish or cancel the current session first.");
}

TEST_F(TodayPage, StatusLineTakesTheFirstSourceWithAMessage) {
    launch();
    EXPECT_FALSE(page().statusLine(std::nullopt));
    EXPECT_EQ(page().statusLine("Prepared Work · 25 min."), (Page::StatusLine{"Prepared Work · 25 min.", Page::StatusKind::information}));
    c().setPersistenceErrorMessage("ORVANE could not save the repeated focus setup.");
    // The save error wins over the sentence handed in by the caller and turns the line into a
    // warning.
    EXPECT_EQ(page().statusLine("Prepared Work · 25 min."),
              (Page::StatusLine{"ORVANE could not save the repeated focus setup.", Page::StatusKind::warning}));
    c().setPersistenceErrorMessage(std::nullopt);
    c().startFocus();
    finishActiveSession();
    // With the error cleared and no sentence passed, the line falls back to the controller's own
    // status text while a break is pending.
    EXPECT_EQ(page().statusLine(std::nullopt), (Page::StatusLine{c().statusText().get(), Page::StatusKind::information}));
    c().startBreak();
    EXPECT_EQ(page().statusLine(std::nullopt)->message, "Finish or cancel the current session first.");
}

TEST_F(TodayPage, PresetRowIsDimmedAndInertWhileNotIdle) {
    launch();
    EXPECT_DOUBLE_EQ(d().text("Custom").opacity(), 1);
    c().startFocus();
    EXPECT_DOUBLE_EQ(d().text("Custom").opacity(), disabledButtonOpacity);
    // The tap goes to a tile that is still shown, but it must not select the preset during a
    // session.
    d().tap(d().text("Classic 25/5"));
    EXPECT_FALSE(c().selectedTimerPresetID().get());
}

TEST_F(TodayPage, TypedSpacesSurviveAPresetsTrimmedDraft) {
    launch();
    config().selectTimerPreset(classic().id);
    auto field = d().label("Focus intention, optional");
    d().tap(field);
    d().type("deep work");
    EXPECT_EQ(config().focusIntention(), "deep work");
    d().type(" ");
    // The draft is trimmed, so the space does not reach it, but the field has to keep the space.
    // Were the field refilled from the draft, the next letter would give "deep workx".
    EXPECT_EQ(config().focusIntention(), "deep work");
    d().type("x");
    EXPECT_EQ(config().focusIntention(), "deep work x");
}

// ---- Routine tiles, world element and start.

TEST_F(TodayPage, TilesKeepTheSelectedPresetVisible) {
    launch();
    EXPECT_EQ(visibleNames(), (std::vector<std::string>{"Classic 25/5", "Deep Work 50/10"}));
    preset("Third", 30, 5, 2);
    preset("Fourth", 40, 5, 2);
    auto fifth = preset("Fifth", 45, 5, 2);
    config().selectTimerPreset(fifth.id);
    // With five presets the first two stay and the selected fifth takes the third place; Third and
    // Fourth are not shown.
    EXPECT_EQ(visibleNames(), (std::vector<std::string>{"Classic 25/5", "Deep Work 50/10", "Fifth"}));
    EXPECT_TRUE(d().text("45 min · 5 break"));
    // Loops over a copy, because deleting a preset changes the published list.
    for (const auto& p : std::vector<TimerPreset>(c().timerPresets().get())) c().deleteTimerPreset(p.id);
    EXPECT_TRUE(page().visibleTimerPresets().empty());
    EXPECT_FALSE(c().selectedTimerPresetID().get());   // "Custom" is the selected tile
    EXPECT_TRUE(d().text("Single session"));
}

TEST(TodayArticle, VowelLettersTakeAn) {
    // The first letter decides, in either case, and Y does not count as a vowel.
    for (auto [name, article] : std::vector<std::pair<std::string, std::string>>{{"Oak", "an"}, {"elm", "an"}, {"Elm", "an"}, {"Yew", "a"}, {"", "a"}, {"Birch", "a"}})
        EXPECT_EQ(Page::article(name), article) << name;
}

TEST_F(TodayPage, RoutineLineAndStartTitleFollowTheNextStart) {
    launch();
    EXPECT_EQ(page().startCardRoutineLine(), "One session, then a 5 min break when you are ready");
    EXPECT_EQ(page().plantingLine(), "Plants an Oak in Tannewyk");
    // With one round the line drops "Round 1 of" and speaks of the round alone.
    auto single = preset("Single", 25, 5, 1);
    config().selectTimerPreset(single.id);
    EXPECT_EQ(page().startCardRoutineLine(), "One round, then a 5 min break");
    config().selectTimerPreset(classic().id);
    EXPECT_EQ(page().startCardRoutineLine(), "Round 1 of 4, then a 5 min break");
    // The draft asks for 200 minutes and the title says 180, the upper limit for a focus.
    c().setTimerPresetLaunchDraft(TimerPresetLaunchDraft{.presetID = classic().id, .focusMinutes = 200});
    EXPECT_EQ(page().startButtonTitle(), "Start 180 min focus");
    c().startFocus();
    config().selectTimerPreset(single.id);   // refused while the run goes on
    // While a run goes on the line describes the run and its current focus, not the selection on
    // the tiles.
    EXPECT_EQ(page().startCardRoutineLine(), "Classic 25/5 · focus 1 of 4");
}

TEST_F(TodayPage, ActionAreaFollowsTheControllerState) {
    launch();
    EXPECT_EQ(page().actionArea(), Page::ActionArea::startButton);
    EXPECT_TRUE(d().identifier("today.start").isEnabled());
    c().startFocus();
    // A running session keeps the start button in place but disabled. The area changes once the
    // finished focus leaves a break to start or skip.
    EXPECT_EQ(page().actionArea(), Page::ActionArea::startButton);
    EXPECT_FALSE(d().identifier("today.start").isEnabled());
    finishActiveSession();
    EXPECT_EQ(page().actionArea(), Page::ActionArea::pendingBreakControls);
    EXPECT_TRUE(d().text("Skip break"));
    EXPECT_TRUE(d().text("Start short break"));
    d().tap(d().text("Skip break"));
    EXPECT_EQ(page().actionArea(), Page::ActionArea::startButton);
}

// ---- Pending-break and routine controls.

TEST(TodayBreakButton, NamesThePendingKind) {
    EXPECT_EQ(Page::startBreakTitle(SessionKind::shortBreak), "Start short break");
    EXPECT_EQ(Page::startBreakTitle(SessionKind::longBreak), "Start long break");
}

TEST_F(TodayPage, EndPresetAsksFirst) {
    launch();
    runAwaitingFocus();
    EXPECT_TRUE(d().text("Start next focus"));
    // Asks twice: the first answer keeps the run and its button, the second ends the run and gives
    // the start button back.
    d().tap(d().text("End preset…"));
    d().tap(d().text("Keep Running"));
    EXPECT_TRUE(c().activeTimerPresetRun().get());
    EXPECT_TRUE(d().text("End preset…"));
    d().tap(d().text("End preset…"));
    EXPECT_TRUE(d().text("End this timer preset?"));
    d().tap(d().text("End Preset"));
    EXPECT_FALSE(c().activeTimerPresetRun().get());
    EXPECT_TRUE(d().identifier("today.start").isEnabled());
}

// ---- Repeat recent.

TEST_F(TodayPage, RepeatSetupsAreDistinctProjectAndMinutes) {
    const UUID gone = UUID::random();
    // The three 50-minute sessions merge into one setup, and a length of 0 becomes 1 minute. The
    // session of the unknown project is dropped. The Study session began at midnight and is the
    // oldest, so it falls outside the three newest setups.
    launchWith({focus(todayAt(9), 3000), focus(todayAt(8), 3000), focus(todayAt(7), 3000), focus(todayAt(6), 1500),
                focus(todayAt(5), 0), focus(todayAt(0), 4 * 3600.0, SessionStatus::completed, study),
                focus(todayAt(3), 1200, SessionStatus::completed, gone)});
    std::vector<std::string> titles;
    for (const auto& setup : page().recentSetups()) titles.push_back(page().repeatSetupTitle(setup));
    EXPECT_EQ(titles, (std::vector<std::string>{"Work · 50 min", "Work · 25 min", "Work · 1 min"}));
    // Asks for setups of Study alone to reach that session. Its 4 hours are 240 minutes and are
    // cut to 180.
    auto study4h = SessionExplorerSupport::recentRepeatSetups(c().sessionHistory().get(), {study}, 3);
    EXPECT_EQ(page().repeatSetupTitle(study4h.at(0)), "Study · 180 min");
}

TEST_F(TodayPage, RepeatSentencesSayWhatHappened) {
    launchWith({focus(todayAt(9), 3000, SessionStatus::completed, study)});
    auto setup = page().recentSetups().at(0);
    // Types one intention under the preset and another without it, then returns to the preset, so
    // that both places hold text when the setup is applied.
    config().selectTimerPreset(classic().id);
    config().setFocusIntention("old intention");
    config().selectTimerPreset(std::nullopt);
    config().setFocusIntention("typed");
    config().selectTimerPreset(classic().id);
    EXPECT_EQ(page().applyRepeatSetup(setup), "Prepared Study · 50 min.");
    EXPECT_EQ(c().selectedTimerPresetID().get(), classic().id);   // the preset stays
    // The selected preset still supplies the minutes shown, 25, although the sentence names the 50
    // of the repeated session.
    EXPECT_EQ(config().focusMinutes(), 25);
    EXPECT_EQ(c().focusIntentionDraft().get(), "");
    SessionRepeatSetup orphan = setup;
    orphan.projectID = UUID::random();
    EXPECT_EQ(page().applyRepeatSetup(orphan), "The original project is no longer available.");
    // Makes the store's writes fail, so applying the same setup has to report that nothing was
    // changed.
    writesFail = true;
    EXPECT_EQ(page().applyRepeatSetup(setup), "The setup could not be saved. Your current setup was not changed.");
    writesFail = false;
    // Without a preset the break waits after the focus. In a preset run it would start on its own,
    // and the last message could not be reached.
    config().selectTimerPreset(std::nullopt);
    c().startFocus();
    EXPECT_EQ(page().applyRepeatSetup(setup), "Finish or cancel the current session first.");
    finishActiveSession();
    EXPECT_EQ(page().applyRepeatSetup(setup), "Start or skip the pending break first.");
}

// ---- Sessions list, day bar and rows.

TEST(TodaySessionFigures, MinutesAndFooter) {
    // 440 s are 7.33 minutes and read as 7.
    EXPECT_EQ(Page::cancelledFooterText(1, 440), "1 cancelled hidden · 7 min");
    // Half a minute rounds up: 1770 s are 29.5 minutes and give 30, while one second less gives
    // 29. Negative and undefined lengths count as 0.
    for (auto [seconds, minutes] : std::vector<std::pair<double, std::int64_t>>{{-30, 0}, {1770, 30}, {1769, 29}, {NAN, 0}})
        EXPECT_EQ(Page::roundedMinutes(seconds), minutes) << seconds;
}

TEST_F(TodayPage, SessionsCardListsCompletedAndCountsCancelled) {
    FocusSession a = focus(todayAt(9), 1500), b = focus(todayAt(9), 1500);
    FocusSession untitled = focus(todayAt(7), 600);
    untitled.focusIntention = "";
    launchWith({a, b, untitled, focus(todayAt(8), 440, SessionStatus::cancelled)});
    auto day = today();
    auto completed = day.completed();
    ASSERT_EQ(completed.size(), 3u);
    // Both sessions started at 09:00, so their ids decide the order, the smaller string first. The
    // list runs from newest to oldest, which puts the 07:00 session last.
    EXPECT_LT(completed[0]->id.string(), completed[1]->id.string());
    EXPECT_EQ(page().sessionRowLabel(untitled), "");
    EXPECT_EQ(page().sessionRowLabel(*completed[0]), "Work");
    EXPECT_TRUE(d().text("1 cancelled hidden · 7 min"));
    EXPECT_TRUE(d().text(Page::timeRangeText(a)));
    d().tap(d().text(Page::timeRangeText(untitled)));
    EXPECT_EQ(shownSessions, std::vector<UUID>{untitled.id});
    d().tap(d().text("Show all"));
    EXPECT_EQ(historyOpened, 1);
    auto bar = d().accessibilityElement("Today's focus timeline");
    // The sentence spans the earliest start and the latest end of the completed sessions: 07:00,
    // and 09:00 plus 1500 s, which is 09:25.
    EXPECT_EQ(bar.value, "All of today sat between " + Page::sessionTimeFormatter(todayAt(7)) + " and " +
                             Page::sessionTimeFormatter(todayAt(9, 25)) + ".");
}

TEST_F(TodayPage, RowsShowTheTreeTheirSessionGrew) {
    FocusSession grew = focus(todayAt(9), 1500), grewNothing = focus(todayAt(10), 1500), twice = focus(todayAt(11), 1500);
    WorldObject tree = object(todayAt(9, 25), "birch");
    // The link is set on both sides: the object names the session and the session names the
    // object.
    tree.createdFromSessionId = grew.id;
    grew.generatedObjectId = tree.id;
    // Two objects from one session that names neither: neither is its tree.
    WorldObject first = object(todayAt(11, 25)), second = object(todayAt(11, 25));
    first.createdFromSessionId = second.createdFromSessionId = twice.id;
    launchWith({grew, grewNothing, twice}, {object(todayAt(8)), tree, first, second});

    auto day = today();
    ASSERT_TRUE(day.grownBy(grew));
    EXPECT_EQ(day.grownBy(grew)->id, tree.id);
    EXPECT_FALSE(day.grownBy(grewNothing));
    EXPECT_FALSE(day.grownBy(twice));

    auto picturesInRow = [this](const FocusSession& s) {
        // Climbs from the row's time text to the ancestor that carries the row's hint, then counts
        // the tree pictures inside that row. Pictures elsewhere on the page do not count.
        auto row = d().text(Page::timeRangeText(s));
        while (row && row.accessibility().hint != std::optional<std::string>("Show this session in History")) row = row.parent();
        EXPECT_TRUE(row);
        return row ? row.findAll([](const Node& n) { return std::string_view(n.kindName()).find("AssetSpriteView") != std::string_view::npos; }).size()
                   : 0u;
    };
    EXPECT_EQ(picturesInRow(grew), 1u);
    EXPECT_EQ(picturesInRow(grewNothing), 0u);
    EXPECT_EQ(picturesInRow(twice), 0u);
}

TEST_F(TodayPage, EmptyDayHasASentenceAndAnEmptyBar) {
    launch();
    EXPECT_TRUE(d().text("No focus sessions yet today. Your completed sessions appear here."));
    EXPECT_EQ(d().accessibilityElement("Today's focus timeline").value, "No finished focus sessions yet.");
    for (const char* hour : {"00:00", "06:00", "12:00", "18:00", "24:00"}) EXPECT_TRUE(d().text(hour));
    EXPECT_EQ(Page::emptySessionsSentence(true), "No completed focus sessions yet today.");
}

TEST(TodayDayBar, FractionsOfTheDaysRealLength) {
    // The day is passed in as an interval from midnight to midnight, 86400 s long here; the
    // fractions are measured against it.
    const platform::DateInterval day{utc(2026, 3, 2), utc(2026, 3, 3)};
    auto fraction = [&](Date start, double seconds) {
        FocusSession s;
        s.startedAt = start;
        s.endedAt = start + seconds;
        return Page::dayFraction(s, day);
    };
    // Runs from 23:30 to 00:30. The part before midnight is cut off, so the block starts at 0 and
    // is 1800 s wide.
    auto acrossMidnight = fraction(utc(2026, 3, 1, 23, 30), 3600);
    EXPECT_DOUBLE_EQ(acrossMidnight.start, 0);
    EXPECT_DOUBLE_EQ(acrossMidnight.width, 1800.0 / 86400);
    // An end before the start gives a width of 0, not a negative one.
    auto backwards = fraction(utc(2026, 3, 2, 12), -600);
    EXPECT_DOUBLE_EQ(backwards.width, 0);
    // A block is at least 4 wide, so even a session without length can be seen on the bar.
    EXPECT_DOUBLE_EQ(Page::blockWidth(backwards.width, 400), 4);
    // 900 / 86400 of 400 is 4.1667, just above the minimum. 300 s would come to 1.39 and is raised
    // to 4.
    EXPECT_NEAR(Page::blockWidth(fraction(utc(2026, 3, 2, 12), 900).width, 400), 4.1667, 1e-3);
    EXPECT_DOUBLE_EQ(Page::blockWidth(fraction(utc(2026, 3, 2, 12), 300).width, 400), 4);
}

TEST_F(TodayPage, DaylightSavingDaysUseTheirRealLength) {
    launch();
    Page berlin = page();
    // Replaces the calendar on this copy alone. Clocks in Berlin go forward on 29 March 2026 and
    // back on 25 October, so those days last 23 and 25 hours.
    berlin.calendar = platform::Calendar("Europe/Berlin");
    EXPECT_DOUBLE_EQ(berlin.dayBounds(utc(2026, 3, 29, 12)).duration(), 23 * 3600.0);
    EXPECT_DOUBLE_EQ(berlin.dayBounds(utc(2026, 10, 25, 12)).duration(), 25 * 3600.0);
}

// ---- World growth and chapter progress.

TEST(TodayStage, SlotsAndPairing) {
    using Slot = TodayLayout::TreeSlot;
    EXPECT_EQ(TodayLayout::treeSlots(1), (std::vector<Slot>{{104, 8}}));
    EXPECT_EQ(TodayLayout::treeSlots(3), (std::vector<Slot>{{74, 20}, {104, 8}, {66, 18}}));
    EXPECT_TRUE(TodayLayout::treeSlots(0).empty());
    std::vector<WorldObject> six;
    // One hour apart going back from 15:00, so index 0 is the newest.
    for (int i = 0; i < 6; ++i) six.push_back(testing::TodayPageFixture::object(utc(2026, 3, 2, 15 - i)));   // newest first
    // Takes the four newest and turns them round: the fourth newest comes first and the newest
    // last, in the last slot.
    auto staged = Page::stageElements(six);
    ASSERT_EQ(staged.size(), 4u);
    EXPECT_EQ(staged.back().object.id, six[0].id);
    EXPECT_EQ(staged.back().slot, (Slot{66, 18}));
    EXPECT_EQ(staged.front().object.id, six[3].id);
    EXPECT_EQ(staged.front().slot, (Slot{58, 14}));
    EXPECT_EQ(Page::grownTodayHeadline(six), "6 Oak today");
    // One species gives its name in the headline. As soon as a second is among the trees, the
    // general word "trees" is used.
    six[1].treeSpeciesID = "birch";
    EXPECT_EQ(Page::grownTodayHeadline(six), "6 trees today");
    EXPECT_EQ(Page::grownTodayHeadline({}), "Nothing grown yet");
}

TEST_F(TodayPage, CompanionCountsTheChapterOfTheNewestElement) {
    std::vector<WorldObject> objects;
    // 499 elements leave one place in a chapter of 500. All date from 1 January except the last,
    // which is moved to today so that one new tree is counted.
    for (int i = 0; i < 499; ++i) objects.push_back(object(utc(2026, 1, 1) + i * 60.0));
    objects.back().createdAt = todayAt(9);
    launchWith({}, objects);
    EXPECT_EQ(page().companionLine(today().grownObjects), "1 new tree today. 1 more until this chapter is complete.");
    driver.reset();
    relaunch(0, [&] {
        // This is number 500. The newest element still belongs to the chapter it completes, so the
        // sentence speaks of that one, while the page already names Chapter 2.
        store->upsertWorldObject(object(todayAt(9, 30)));
        store->save();
    });
    EXPECT_EQ(page().companionLine(today().grownObjects), "2 new trees today. This Tannewyk chapter is complete.");
    EXPECT_TRUE(d().text("Chapter 2"));
    // With trees grown today the stage can be tapped, and one tap reports one reward.
    d().tap(d().label(Page::grownTodayHeadline(today().grownObjects)));
    EXPECT_EQ(rewards.size(), 1u);
}

TEST_F(TodayPage, NothingGrownLeavesTheStageInert) {
    launch();
    EXPECT_EQ(page().companionLine({}), "Nothing new yet today. Your next focus can change that.");
    auto stage = Inspected(d().accessibilityElement("Nothing grown yet").node);
    EXPECT_FALSE(stage.isEnabled());
    // The tap is sent even though the stage is disabled, to show that no reward is reported.
    d().tap(stage);
    EXPECT_TRUE(rewards.empty());
    d().tap(d().text("Open world"));
    EXPECT_EQ(worldOpened, 1);
}

// Inert, the stage still shows its own colours as drawn, and the preview of the next tree its 80 %.
TEST_F(TodayPage, NothingGrownStageKeepsItsColours) {
    launch();
    struct Case {
        ColorScheme scheme;
        std::uint32_t background, ground;
    };
    for (auto k : {Case{ColorScheme::dark, 0x2B3C29, 0x3B5333}, Case{ColorScheme::light, 0xDCE9C8, 0xC6DBAB}}) {
        d().setColorScheme(k.scheme);
        // Looked up again after the change of appearance, as the frame and the preview are read
        // from the node as it stands now.
        auto stage = Inspected(d().accessibilityElement("Nothing grown yet").node);
        Rect frame = stage.frame();
        auto png = test::pictureFolder("today") / (k.scheme == ColorScheme::dark ? "empty-stage-dark.png" : "empty-stage-light.png");
        d().writePNG(png);
        // Adds the offset to the stage's frame and takes the sum as a pixel position, so the
        // picture must have one pixel to a point. The mask keeps the lower 24 bits, the form in
        // which the expected colours are written.
        auto at = [&](double x, double y) { return pixelOf(png, static_cast<int>(frame.x + x), static_cast<int>(frame.y + y)) & 0xFFFFFF; };
        // Six points in from the corner shows the background, and six points up from the bottom
        // the ground.
        EXPECT_EQ(at(6, 6), k.background) << std::hex << at(6, 6) << " " << png;
        EXPECT_EQ(at(6, frame.height - 6), k.ground) << std::hex << at(6, frame.height - 6) << " " << png;
        auto preview = stage.find([](const Node& n) { return n.kind() == NodeKind::canvas || n.kind() == NodeKind::image; });
        ASSERT_TRUE(preview);
        // 0.8 is the preview's own opacity. Dimming for the disabled stage on top of it would give
        // a smaller value.
        EXPECT_NEAR(preview.opacity(), 0.8, 1e-9);
    }
}

// ---- Routine section.

TEST(TodayRoutine, SegmentsAndWidths) {
    auto segments = Page::makeRoutineSegments(25, 5, 4);
    // Four rounds make eight segments, focus and break in turn, so the last one is a break.
    ASSERT_EQ(segments.size(), 8u);
    EXPECT_FALSE(segments.back().isFocus);
    std::vector<std::int64_t> minutes;
    for (auto s : segments) minutes.push_back(s.minutes);
    auto widths = Page::routineSegmentWidths(minutes, 300);
    // Widths follow the minutes: 25 to 5 makes a focus five times as wide as a break.
    EXPECT_NEAR(widths[0], 5 * widths[1], 1e-9);
    EXPECT_DOUBLE_EQ(Page::routineSegmentWidths({25}, 260)[0], 260);
    EXPECT_TRUE(Page::routineSegmentWidths({}, 260).empty());
    // Zero and negative minutes still get the smallest width, 4.
    EXPECT_DOUBLE_EQ(Page::routineSegmentWidths({0, -3}, 100)[0], 4);
    auto largest = Page::makeRoutineSegments(180, 60, 12);
    std::vector<std::int64_t> big;
    for (auto s : largest) big.push_back(s.minutes);
    auto narrow = Page::routineSegmentWidths(big, 100);
    EXPECT_EQ(narrow.size(), 24u);
    // Twelve rounds of 180 and 60 minutes are 2880 minutes. The share of one break in 100 would be
    // about 2, so the minimum of 4 applies.
    EXPECT_DOUBLE_EQ(narrow[1], 4);
}

TEST_F(TodayPage, RoutineSummaryFollowsRunThenPresetThenSingle) {
    launch();
    EXPECT_EQ(page().routineSummary(), "One focus session. Your world element is planted when the timer ends; the break waits for you.");
    EXPECT_EQ(page().routineSegments().size(), 1u);
    struct Case {
        std::int64_t focus, pause, rounds;
        std::string total;
    };
    // The total is rounds times focus plus break. From 60 minutes on it is given in hours: 50 + 9
    // stays "59 min", 50 + 10 becomes "about 1.0 h", and 12 times 240 minutes makes 48 hours.
    for (const auto& k : std::vector<Case>{{25, 5, 4, "about 2.0 h"}, {25, 5, 1, "30 min"}, {50, 9, 1, "59 min"},
                                           {50, 10, 1, "about 1.0 h"}, {180, 60, 12, "about 48.0 h"}}) {
        config().selectTimerPreset(preset("P" + std::to_string(k.focus) + "/" + std::to_string(k.pause) + "x" + std::to_string(k.rounds), k.focus, k.pause, k.rounds).id);
        EXPECT_EQ(page().routineSummary(), std::to_string(k.rounds) + (k.rounds == 1 ? " round" : " rounds") + " of " +
                                               std::to_string(k.focus) + " min · " + k.total +
                                               " in total. Breaks start on their own; every next focus waits for you.");
    }
    config().selectTimerPreset(classic().id);
    c().startFocus();
    // Clears the launch draft, so the four rounds described below come from the run that is going
    // on.
    c().setTimerPresetLaunchDraft(std::nullopt);
    EXPECT_EQ(page().routineSegments().size(), 8u);
    // Fourteen characters reach just past the minutes; the total after them is left open.
    EXPECT_EQ(page().routineSummary().substr(0, 14), "4 rounds of 25");
}

// ---- Pictures.

TEST_F(TodayPage, Snapshots) {
    launchWith({focus(todayAt(7), 1500), focus(todayAt(8), 3000, SessionStatus::completed, study),
                focus(todayAt(9), 440, SessionStatus::cancelled)},
               {object(todayAt(7, 25)), object(todayAt(8, 50), "birch")});
    struct Shot {
        const char* name;
        std::function<void()> reach;
        Size size;
    };
    // The order matters, since each `reach` goes on from the state the previous shot left. The
    // last one first skips the break that the third left pending, and then begins its preset run.
    const std::vector<Shot> shots = {
        {"today-idle", [] {}, {1320, 820}},
        {"today-narrow", [] {}, {1000, 900}},
        {"today-pending-break", [&] { c().startFocus(); finishActiveSession(); }, {1320, 820}},
        {"today-awaiting-focus", [&] { c().skipBreak(); runAwaitingFocus(); }, {1320, 820}},
    };
    for (const auto& shot : shots) {
        shot.reach();
        // Resets the driver after the state is reached, so that the shot gets its own size and a
        // page without leftovers. Both appearances then share that driver.
        driver.reset();
        d(shot.size);
        for (auto scheme : {ColorScheme::light, ColorScheme::dark}) {
            d().setColorScheme(scheme);
            snapshot(d(), std::string(shot.name) + (scheme == ColorScheme::light ? "-light" : "-dark"));
        }
    }
}

} // namespace
} // namespace orvane
