/*
 * Tests the session list and details of the History page: selection, open days, search, midnight
 * and clock changes, column widths and keyboard movement. The HistoryPage tests store sessions,
 * let the first d() call launch the controller and build the page, then act on it and read texts
 * and accessibility elements. The page receives `requested` when it is built, so a test sets it
 * before the first d() call or calls rebuildPage() afterwards. Time moves only as the tests move
 * the engine's loop. The HistoryPageRules tests need no page and call the static functions behind
 * it directly.
 */
#include "HistoryFixture.h"

#include "platform/runloop/SignificantTimeChange.h"
#include "platform/ui/AccessibilityTree.h"
#include "platform/ui/nodes/LazyListNode.h"
#include "stats/history/SessionExplorerSupport.h"
#include "ui/design/DesignTestSupport.h"

namespace orvane {
namespace {

using namespace platform::ui;
namespace keys = platform::display::keys;

// Sessions on three days: two today, one yesterday, one last Friday (27 February).
struct HistoryPage : testing::HistoryFixture {
    FocusProject book = project("Book");
    FocusSession morning = session(local(3, 2, 9, 5), 25, book.id, "Outline chapter two");
    FocusSession early = session(local(3, 2, 7, 30), 50, book.id, "Read notes");
    FocusSession yesterday = session(local(3, 1, 14, 0), 50, book.id, "Draft the index");
    FocusSession friday = session(local(2, 27, 16, 0), 25, std::nullopt, "Plan the week");

    void threeDays() { storeAll({morning, early, yesterday, friday}, {}, {book}); }
    // Looks the row up by the start of its label and throws when no such row is present, so false
    // means a row that is there but not selected.
    bool isSelected(std::string_view rowText) { return elementStartingWith(rowText).has(AccessibilityTrait::selected); }
    // The first section's header is plain text: no button, no trait, no value, no chevron; the
    // keyboard reaches it as one row of the list.
    void expectPlainFirstHeader(std::string_view title) {
        // Several tests share this helper, so the trace tells which header failed.
        SCOPED_TRACE(title);
        auto header = elementStartingWith(title);
        EXPECT_EQ(header.traits, 0u);
        EXPECT_EQ(header.value, "");
        EXPECT_FALSE(buttonAround(title));
        EXPECT_TRUE(symbolsUnder(Inspected(header.node)).empty());
        // Counts the focus stops whose subtree holds this very text node. Exactly one means that
        // the header is a stop, and that no second stop is nested in it or wrapped around it.
        const Node* text = &d().text(title).node();
        auto order = d().graph().focusOrder();
        EXPECT_EQ(std::count_if(order.begin(), order.end(), [&](Node* n) { return bool(Inspected(n).find([&](const Node& inner) { return &inner == text; })); }), 1)
            << "the header is no stop of its own";
    }
    const LazyListNode& list() {
        auto found = d().root().find([](const Node& n) { return dynamic_cast<const LazyListNode*>(&n) != nullptr; });
        return dynamic_cast<const LazyListNode&>(found.node());
    }
};

TEST_F(HistoryPage, FollowsMidnightANewZoneAndASetClockAsAFreshPageShowsThem) {
    threeDays();
    // Builds a second page over the same controller and loop and returns its texts. The shown page
    // has had no taps, so its selection and open days should equal those of a new page, and any
    // difference is something it failed to update.
    auto fresh = [this] {
        platform::ui::ViewDriver other(page(), {1400, 900}, Environment{}.withRunLoop(engine.loop));
        return other.shownTexts();
    };
    for (bool focusing : {false, true}) {
        SCOPED_TRACE(focusing ? "with a focus running" : "idle");
        // The idle round starts on 2 March at 23:58 and ends on 3 March at 00:02. The second round
        // starts on 4 March at 23:58, so the loop still advances forward.
        engine.loop.advance(local(3, 2 + (focusing ? 2 : 0), 23, 58) - engine.now());
        if (focusing) c().startFocus();
        d().update();
        EXPECT_EQ(d().shownTexts(), fresh());
        engine.loop.advance(4 * 60);  // yesterday is no longer "Today"
        EXPECT_EQ(d().shownTexts(), fresh()) << "after midnight";
        {
            // The new calendar holds only inside this block. The notice is what tells the shown
            // page of the change; the fresh page reads the calendar as it is built.
            testing::ScopedCalendar tokyo(platform::Calendar("Asia/Tokyo", 2, "en_US"));
            engine.loop.timeChanges().notify();
            EXPECT_EQ(d().shownTexts(), fresh()) << "in a new zone";
        }
        // Berlin is current again once the block has ended, and this second notice brings the page
        // back to it before the clock is set.
        engine.loop.timeChanges().notify();
        // Sets the clock two days ahead in one jump, unlike advance(), and then lets the loop run
        // what that made due.
        engine.loop.setNow(engine.now() + 2 * 86400);
        engine.loop.runUntilIdle();
        EXPECT_EQ(d().shownTexts(), fresh()) << "after the clock was set";
        // Without this step back the first round would end on 5 March at 00:02, already past the 4
        // March 23:58 at which the second one starts.
        engine.loop.setNow(engine.now() - 2 * 86400);
        engine.loop.runUntilIdle();
    }
}

TEST_F(HistoryPage, AnEmptyHistoryShowsItsPlaceholdersUntilAFocusCompletes) {
    // Nothing is stored, so this first d() call launches with an empty history. List and details
    // each show a placeholder, and zero takes the plural "sessions".
    EXPECT_TRUE(d().text("No focus history yet"));
    EXPECT_TRUE(d().text("Completed and cancelled focus sessions will appear here."));
    EXPECT_TRUE(d().text("0"));
    EXPECT_TRUE(d().text("sessions"));
    EXPECT_TRUE(d().text("Select a session"));
    EXPECT_TRUE(d().text("Session details will appear here."));
    auto symbols = symbolsUnder(d().root());
    EXPECT_NE(std::find(symbols.begin(), symbols.end(), "clock"), symbols.end());
    EXPECT_NE(std::find(symbols.begin(), symbols.end(), "clock.arrow.circlepath"), symbols.end());

    // A focus runs to its end while the page is shown: it is listed, counted and selected.
    c().startFocus();
    finishActiveSession();
    EXPECT_TRUE(d().text("1"));
    EXPECT_TRUE(d().text("session"));
    EXPECT_TRUE(d().text("Today"));
    EXPECT_FALSE(d().text("No focus history yet"));
    EXPECT_TRUE(isSelected("Work"));
    EXPECT_TRUE(d().text("Oak planted"));
}

TEST_F(HistoryPage, TheFirstViewSelectsTheNewestAndOpensOnlyTheNewestDay) {
    threeDays();
    // The count includes sessions in closed days: two today, one yesterday and one on Friday.
    EXPECT_TRUE(d().text("4"));
    EXPECT_TRUE(d().text("sessions"));
    EXPECT_TRUE(isSelected("Outline chapter two"));
    EXPECT_FALSE(isSelected("Read notes"));
    EXPECT_EQ(elementStartingWith("Yesterday").value, "Collapsed");
    EXPECT_EQ(elementStartingWith("Friday, 27 February").value, "Collapsed");
    EXPECT_FALSE(d().text("Draft the index"));
    EXPECT_FALSE(d().text("Plan the week"));
}

TEST_F(HistoryPage, ARequestSelectsItsSessionAndOpensItsDayToo) {
    threeDays();
    // Set before the first d() call, so the request is already there when the page is first built.
    requested = friday.id;
    EXPECT_TRUE(isSelected("Plan the week"));
    EXPECT_EQ(elementStartingWith("Friday, 27 February").value, "Expanded");
    EXPECT_TRUE(d().text("Outline chapter two"));  // the newest day stays open
    EXPECT_EQ(elementStartingWith("Yesterday").value, "Collapsed");

    // A later request, while the page is shown, moves the selection and opens that day.
    requested = yesterday.id;
    // The driver exists by now, so the changed request reaches the page only through a rebuild.
    rebuildPage();
    EXPECT_TRUE(isSelected("Draft the index"));
    EXPECT_EQ(elementStartingWith("Yesterday").value, "Expanded");
}

TEST_F(HistoryPage, ARequestTheFiltersHideLeavesTheSelectionAlone) {
    auto dropped = cancelled(local(3, 1, 10, 0), 10, 25, book.id, "Gave up early");
    storeAll({morning, early, dropped}, {}, {book});
    // Selects a row that is not the newest. Otherwise a selection that stayed could not be told
    // from one that fell back to the newest.
    d().tap(d().text("Read notes"));
    // The filter has to be on before the request arrives, so that the requested session is already
    // hidden.
    d().tap(d().text("Hide cancelled"));
    requested = dropped.id;
    rebuildPage();
    EXPECT_TRUE(isSelected("Read notes"));
    EXPECT_FALSE(d().text("Gave up early"));
}

TEST_F(HistoryPage, DayHeadersOpenAndCloseExceptTheFirst) {
    threeDays();
    // Today is the first section, so a tap on its header must not close it.
    d().tap(d().text("Today"));
    EXPECT_TRUE(d().text("Outline chapter two"));
    expectPlainFirstHeader("Today");

    // The chevron tells what a tap will do: down on a closed day, up on an open one.
    EXPECT_EQ(symbolsUnder(buttonAround("Yesterday")), std::vector<std::string>{"chevron.down"});
    d().tap(d().text("Yesterday"));
    EXPECT_TRUE(d().text("Draft the index"));
    EXPECT_EQ(elementStartingWith("Yesterday").value, "Expanded");
    EXPECT_EQ(symbolsUnder(buttonAround("Yesterday")), std::vector<std::string>{"chevron.up"});
    EXPECT_TRUE(elementStartingWith("Yesterday").has(AccessibilityTrait::button));
    d().tap(d().text("Yesterday"));
    EXPECT_FALSE(d().text("Draft the index"));
    EXPECT_EQ(elementStartingWith("Yesterday").value, "Collapsed");
}

TEST_F(HistoryPage, ShowingOnlyCancelledSessionsMakesTheirNewestDayTheOpenFirstSection) {
    auto dropped = cancelled(local(3, 1, 10, 0), 10, 25, book.id, "Gave up early");
    storeAll({morning, early, dropped, friday}, {}, {book});
    // Only the session of 1 March is left, so Yesterday becomes the first section. It opens
    // without a tap, its header loses its button, and the selection moves to its one row.
    choose("More filters", "Cancelled");
    EXPECT_FALSE(d().text("Today"));
    EXPECT_TRUE(d().text("Gave up early"));
    expectPlainFirstHeader("Yesterday");
    EXPECT_TRUE(isSelected("Gave up early"));
}

TEST_F(HistoryPage, ASessionOverMidnightBelongsToTheDayItEnded) {
    // Starts at 23:50 on 1 March and runs 30 minutes, so it ends at 00:20 on 2 March, which is
    // today.
    auto late = session(local(3, 1, 23, 50), 30, book.id, "Late push");
    storeAll({late}, {}, {book});
    EXPECT_TRUE(d().text("Today"));
    EXPECT_FALSE(d().text("Yesterday"));
    EXPECT_TRUE(d().text("Late push"));
    EXPECT_TRUE(d().text("1 session · 30 min"));
}

TEST_F(HistoryPage, SelectingAnotherRowResetsTheOptionAndTheMessage) {
    threeDays();
    d().tap(d().text("Copy the intention"));
    EXPECT_EQ(elementStartingWith("Copy the intention").value, "on");
    d().tap(d().text("Repeat this focus"));
    EXPECT_TRUE(d().text("Next focus prepared: Book · 25 min."));
    d().tap(d().text("Read notes"));
    EXPECT_EQ(elementStartingWith("Copy the intention").value, "off");
    EXPECT_FALSE(d().text("Next focus prepared: Book · 25 min."));
    // Going back to the first row does not bring its option or message back: neither is remembered
    // per session.
    d().tap(d().text("Outline chapter two"));
    EXPECT_EQ(elementStartingWith("Copy the intention").value, "off");
    EXPECT_FALSE(d().text("View next focus"));
}

TEST_F(HistoryPage, ASelectionTheSearchHidesMovesToTheNewestListedOrNowhere) {
    threeDays();
    // Starts from a row other than the newest, so that staying and falling back give different
    // results.
    d().tap(d().text("Read notes"));
    d().tap(d().label("Search sessions"));
    d().type("o");  // "Outline chapter two", "Read notes" (Book) … all match by project or intention
    EXPECT_TRUE(isSelected("Read notes"));
    // The field now holds "out". "Read notes" no longer matches, so the selection moves to the
    // newest session still listed.
    d().type("ut");  // only "Outline chapter two"
    EXPECT_TRUE(isSelected("Outline chapter two"));
    EXPECT_TRUE(d().text("1"));
    // With "outzz" nothing matches: the list shows its message and the details have no session
    // left.
    d().type("zz");
    EXPECT_TRUE(d().text("No matching sessions"));
    EXPECT_TRUE(d().text("Try changing the search or filters."));
    auto symbols = symbolsUnder(d().root());
    EXPECT_NE(std::find(symbols.begin(), symbols.end(), "line.3.horizontal.decrease.circle"), symbols.end());
    EXPECT_TRUE(d().text("Select a session"));
    // Five deletions empty the field, since "o", "ut" and "zz" make five characters. The selection
    // then falls on the newest session, not on the "Read notes" chosen at the start.
    for (int i = 0; i < 5; ++i) d().key(keys::backSpace);
    EXPECT_FALSE(d().text("No matching sessions"));
    EXPECT_TRUE(isSelected("Outline chapter two"));
    EXPECT_TRUE(d().text("4"));
}

TEST_F(HistoryPage, TheColumnsKeepTheirWidthsInANarrowWindow) {
    threeDays();
    for (double width : {1400.0, 600.0}) {
        // d() uses its size only when it builds a driver, so the old one must go before another
        // width can take effect.
        driver.reset();
        d({width, 800});
        auto listColumn = d().identifier("history.sessions");
        auto detailColumn = d().identifier("history.details");
        EXPECT_DOUBLE_EQ(detailColumn.frame().width, 320) << width;
        // At 1400 the list takes what is left: 1400 - 64 - 20 - 320 = 996. At 600 that would be
        // 196, so it stays at 360 and the columns together are wider than the window.
        EXPECT_DOUBLE_EQ(listColumn.frame().width, width == 600 ? 360 : 1400 - 64 - 20 - 320) << width;
        EXPECT_DOUBLE_EQ(detailColumn.frame().x - listColumn.frame().maxX(), 20) << width;
    }
}

TEST_F(HistoryPage, TenYearsOfHistoryBuildOnlyTheRowsNearTheVisibleArea) {
    std::vector<FocusSession> days;
    Date day = local(3, 2, 9, 0);
    // Steps back one calendar day at a time, which gives each day one session and so one header of
    // its own.
    for (int i = 0; i < 3652; ++i, day = calendar.addingDays(day, -1)) days.push_back(session(day, 25, book.id, "Day " + std::to_string(i)));
    storeAll(days, {}, {book});
    EXPECT_EQ(list().rowCount(), 3653u);  // every day's header and today's one row
    EXPECT_LT(list().builtRows().size(), 30u);

    // A keystroke rebuilds the page: still only what shows is built.
    d().tap(d().label("Search sessions"));
    // More than a thousand titles begin with this text, Day 1000 to Day 1999 among them, so the
    // list stays long. Day 1 is the newest match, so its section comes first and is open.
    d().type("Day 1");
    EXPECT_LT(list().builtRows().size(), 30u);
    EXPECT_TRUE(d().text("Day 1"));
}

// The list's rows, day headers among them: Home goes to today's header, End to the last row
// (a closed day's header), and a page counts every row it passes; the keys move the selection
// only onto a session.
TEST_F(HistoryPage, HomeEndAndThePageKeysGoThroughEveryRowOfALongListHeadersToo) {
    // Sixty sessions today, "Task 00" the newest, and three days before with one each.
    std::vector<FocusSession> many;
    // Two digits throughout, so that no title is the start of another and selected() can read the
    // number from a fixed place.
    auto title = [](int i) { return std::string("Task ") + (i < 10 ? "0" : "") + std::to_string(i); };
    // Task 00 starts at 9:59 and Task 59 at 9:00, so a higher number is an older session further
    // down the list.
    for (int i = 0; i < 60; ++i) many.push_back(session(local(3, 2, 9, 59 - i), 1, book.id, title(i)));
    // Gives 27, 26 and 25 February. These days stay closed and add one header row each at the end
    // of the list.
    for (int day = 1; day <= 3; ++day) many.push_back(session(local(2, 28 - day, 9, 0), 25, book.id, "Earlier " + std::to_string(day)));
    storeAll(many, {}, {book});
    auto focused = [&] {
        // The update comes first because the focus can be on its way to a row that is built only
        // then.
        d().update();
        Node* n = d().graph().focusedNode();
        return n ? accessibleName(*n) : std::string();
    };
    // The selected row among those the list has built (rows scrolled far away are not).
    auto selected = [&]() -> int {
        // Stays -1 when no built row is selected, which also happens when the selected row is
        // scrolled far away.
        int found = -1;
        std::function<void(const std::vector<platform::ui::AccessibilityElement>&)> walk = [&](const auto& list) {
            for (const auto& e : list) {
                if (e.label.rfind("Task ", 0) == 0 && e.has(AccessibilityTrait::selected)) found = std::stoi(e.label.substr(5, 2));
                walk(e.children);
            }
        };
        walk(d().accessibilityElements());
        return found;
    };
    ASSERT_EQ(selected(), 0);
    // Tab reaches today's header, then the first session.
    for (int tabs = 0; tabs < 40 && focused().rfind("Today", 0) != 0; ++tabs) d().tab();
    ASSERT_EQ(focused().rfind("Today", 0), 0u) << focused();
    d().tab();
    ASSERT_EQ(focused().rfind(title(0), 0), 0u) << focused();

    Rect shown = d().identifier("history.sessions").frame();
    auto onScreen = [&] {
        Rect row = Inspected(d().graph().focusedNode()).frame();
        // Leaves one unit of slack at both edges, so a row that ends exactly at the edge still
        // counts as shown.
        return row.y >= shown.y - 1 && row.maxY() <= shown.maxY() + 1;
    };
    // A page is as many rows as the list shows.
    d().key(keys::pageDown);
    // The move began at Task 00, so the number of the row reached is also the length of a page.
    // The wide bounds avoid tying the test to a row height.
    int page = selected();
    EXPECT_GT(page, 5);
    EXPECT_LT(page, 20);
    EXPECT_EQ(focused().rfind(title(page), 0), 0u) << focused();
    EXPECT_TRUE(onScreen());
    // End goes to the list's last row, a header the list had not built: the focus lands on it once
    // built, scrolled into view; the selection stays on its session.
    d().key(keys::end);
    EXPECT_EQ(focused().rfind("Wednesday, 25 February", 0), 0u) << focused();
    EXPECT_TRUE(onScreen());
    EXPECT_EQ(selected(), -1) << "no session built there is selected";
    // A page up from the end passes the three headers: 63 rows (the header, sixty sessions, two
    // headers) stand before the last.
    d().key(keys::pageUp);
    // Row 0 is today's header, rows 1 to 60 are the sessions, and row 63 is the last header. With
    // a page of 10 the focus goes from row 63 to row 53, which is Task 52, as a task's number is
    // one less than its row.
    EXPECT_EQ(selected(), 63 - page - 1);
    EXPECT_EQ(focused().rfind(title(63 - page - 1), 0), 0u) << focused();
    // Home goes to today's header, shown whole above the first session; a page down from it.
    d().key(keys::home);
    EXPECT_EQ(focused().rfind("Today", 0), 0u) << focused();
    EXPECT_TRUE(onScreen());
    d().key(keys::pageDown);
    // Starting from the header costs one row: with a page of 10 the focus reaches row 10, which is
    // Task 09, where the first page down reached Task 10.
    EXPECT_EQ(selected(), page - 1);
}

TEST(HistoryPageRules, DaySummariesCountEverySessionButOnlyCompletedTime) {
    auto berlin = platform::Calendar("Europe/Berlin", 2, "en_US");
    Date noon = *berlin.date(2026, 3, 2, 12);
    // Sets no start time: these sessions share one end time, and that alone puts them in one
    // group.
    auto make = [&](double minutes, SessionStatus status) {
        FocusSession s;
        s.id = UUID::random();
        s.endedAt = noon;
        s.actualDurationSeconds = minutes * 60;
        s.status = status;
        return s;
    };
    std::vector<FocusSession> day{make(25, SessionStatus::completed), make(50, SessionStatus::completed), make(10, SessionStatus::cancelled)};
    auto groups = SessionExplorerSupport::dayGroups(day, berlin);
    ASSERT_EQ(groups.size(), 1u);
    // 25 and 50 completed minutes make 1 hr 15 min. The cancelled 10 minutes add to the number of
    // sessions but not to the time.
    EXPECT_EQ(SessionExplorerView::daySummary(groups[0]), "3 sessions · 1 hr 15 min");
    std::vector<FocusSession> early{make(10, SessionStatus::cancelled)};
    groups = SessionExplorerSupport::dayGroups(early, berlin);
    EXPECT_EQ(SessionExplorerView::daySummary(groups[0]), "1 session · 0 min");
}

TEST(HistoryPageRules, DayTitlesAreTodayYesterdayOrTheEnglishDate) {
    // The calendar's locale must not change the titles, so German and Japanese calendars give the
    // same English words.
    for (const char* locale : {"en_US", "de_DE", "ja_JP"}) {
        auto calendar = platform::Calendar("Europe/Berlin", 2, locale);
        Date now = *calendar.date(2026, 3, 2, 11);
        EXPECT_EQ(SessionExplorerView::dayTitle(*calendar.date(2026, 3, 2), now, calendar), "Today") << locale;
        EXPECT_EQ(SessionExplorerView::dayTitle(*calendar.date(2026, 3, 1), now, calendar), "Yesterday") << locale;
        EXPECT_EQ(SessionExplorerView::dayTitle(*calendar.date(2026, 2, 28), now, calendar), "Saturday, 28 February") << locale;
        // A date in another year is shown without its year.
        EXPECT_EQ(SessionExplorerView::dayTitle(*calendar.date(2025, 3, 3), now, calendar), "Monday, 3 March") << locale;
    }
}

TEST(HistoryPageRules, RequestsAndDaysFollowTheList) {
    auto calendar = platform::Calendar("Europe/Berlin", 2, "en_US");
    FocusSession a, b;
    a.id = UUID::random();
    b.id = UUID::random();
    a.endedAt = *calendar.date(2026, 3, 2, 9);
    b.endedAt = *calendar.date(2026, 2, 27, 9);
    std::vector<const FocusSession*> listed{&a, &b};
    UUID hidden = UUID::random();
    // A request wins only if its session is listed. A hidden one, or none at all, leaves the
    // current selection as it was.
    EXPECT_EQ(SessionExplorerView::applyRequestedSession(b.id, a.id, listed), b.id);
    EXPECT_EQ(SessionExplorerView::applyRequestedSession(hidden, a.id, listed), a.id);
    EXPECT_EQ(SessionExplorerView::applyRequestedSession(std::nullopt, a.id, listed), a.id);

    std::set<Date> days;
    // The set holds the start of a day, not the session's own time: b ended at 9:00, and midnight
    // of 27 February goes in. With no selected session the set stays as it is.
    SessionExplorerView::expandSelectedDay(&b, calendar, days);
    EXPECT_EQ(days, std::set<Date>{*calendar.date(2026, 2, 27)});
    SessionExplorerView::expandSelectedDay(nullptr, calendar, days);
    EXPECT_EQ(days.size(), 1u);
    // Toggling an open day takes it out, and toggling a closed one puts it in. With true, as for
    // the first section, the call changes nothing.
    SessionExplorerView::toggleDay(*calendar.date(2026, 2, 27), false, days);
    EXPECT_TRUE(days.empty());
    SessionExplorerView::toggleDay(*calendar.date(2026, 3, 2), true, days);
    EXPECT_TRUE(days.empty());
    SessionExplorerView::toggleDay(*calendar.date(2026, 2, 26), false, days);
    EXPECT_EQ(days.size(), 1u);
}

} // namespace
} // namespace orvane
