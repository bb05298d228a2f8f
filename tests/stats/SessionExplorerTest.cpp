/*
 * Filters, orders and groups the session history for the explorer and checks the choices offered
 * for its filters. Most queries run through History, which sends each one to the plain function
 * and to the index and requires the same sessions in the same order, so an expectation on the
 * result covers both. The index lives as long as its History, so a query that follows a change of
 * sessions or texts also checks that nothing stale is returned.
 */
#include "stats/history/SessionExplorerIndex.h"
#include "stats/history/SessionExplorerProjectOption.h"
#include "stats/history/SessionExplorerSupport.h"

#include "StatsFixtures.h"

#include <gtest/gtest.h>

namespace session_explorer_test {

using namespace orvane;
using namespace orvane::statstest;
namespace support = orvane::SessionExplorerSupport;

namespace {

const Calendar cal = berlin();
// Built from cal, so it must stay below it: globals of one file that need code to initialise are
// set up from top to bottom.
const Date now = at(cal, 2024, 5, 16, 15);

FocusSession withIntention(FocusSession s, std::string intention) {
    s.focusIntention = std::move(intention);
    return s;
}

// The same query through the plain function and the index, which must agree.
struct History {
    platform::Published<std::vector<FocusSession>> sessions;
    SessionExplorerIndex index;
    // Titles of linked tasks, keyed by the id of the session.
    std::map<UUID, std::string> tasks;

    // An id has 36 characters, so substr(30) leaves the last six: idNumber(7) gives "Project
    // 000007".
    std::string projectName(const std::optional<UUID>& id) const { return id ? "Project " + id->string().substr(30) : "Unassigned"; }

    std::vector<FocusSession> listed(const SessionExplorerQuery& query, Date at = now) {
        // Gives the plain function the texts the index gets through its two callbacks below: the
        // project name for each session, and the task title where there is one. If one side
        // changes without the other, the two results stop being comparable.
        auto extra = [&](const FocusSession& s) {
            std::vector<std::string> texts{projectName(s.projectId)};
            if (auto task = tasks.find(s.id); task != tasks.end()) texts.push_back(task->second);
            return texts;
        };
        const auto plain = support::filteredSessions(sessions.get(), query, at, cal, extra);
        SessionExplorerTexts texts{1, 1, [&](const std::optional<UUID>& id) { return projectName(id); },
                                   [&](const SessionExplorerTexts::TaskTitleVisitor& visit) {
                                       for (const auto& [session, title] : tasks) visit(session, title);
                                   }};
        const auto indexed = index.filteredSessions(sessions, query, at, cal, texts);
        // The index answers with pointers, so the sessions are copied to compare them by value.
        std::vector<FocusSession> copies;
        for (const auto* s : indexed) copies.push_back(*s);
        EXPECT_EQ(copies, plain) << query.searchText;
        return plain;
    }
    std::size_t count(const std::string& search) {
        SessionExplorerQuery query;
        query.searchText = search;
        return listed(query).size();
    }
};

} // namespace

TEST(SessionExplorerQuery, OnlyFinishedFocusIsListedAndStatusFilters) {
    History h;
    // The running, the paused and the break session would all fall in range; they are left out for
    // their status or kind, whatever the status filter says.
    h.sessions = {focusSession(now - 60, 60), focusSession(now - 120, 60, std::nullopt, SessionStatus::cancelled),
                  focusSession(now - 10, 60, std::nullopt, SessionStatus::running),
                  focusSession(now - 10, 60, std::nullopt, SessionStatus::paused),
                  withKind(focusSession(now - 10, 60), SessionKind::shortBreak)};
    SessionExplorerQuery query = SessionExplorerQuery::defaultQuery();
    EXPECT_EQ(h.listed(query).size(), 2u);
    query.status = SessionExplorerStatusFilter::completed;
    EXPECT_EQ(h.listed(query), (std::vector<FocusSession>{h.sessions.get()[0]}));
    query.status = SessionExplorerStatusFilter::cancelled;
    EXPECT_EQ(h.listed(query), (std::vector<FocusSession>{h.sessions.get()[1]}));
}

TEST(SessionExplorerQuery, SearchIgnoresCaseAndDiacriticsButNotInteriorSpaces) {
    History h;
    const UUID work = idNumber(7);
    h.sessions = {withIntention(focusSession(now - 60, 60), "Café notes"), withIntention(focusSession(now - 90, 60, work), "Deep work"),
                  focusSession(now - 120, 60)};
    h.tasks[h.sessions.get()[2].id] = "Write the report";
    // Matching is by substring after folding case and accents, so "fé n" matches across the space
    // in "Café notes". Whitespace is trimmed at the ends only, which is why the double space in
    // the next search finds nothing.
    for (const char* search : {"cafe", "CAFÉ", "fé n", "  cafe\n"}) EXPECT_EQ(h.count(search), 1u) << search;
    EXPECT_EQ(h.count("deep  work"), 0u);
    EXPECT_EQ(h.count("deep work"), 1u);
    // Trimmed to nothing, the search no longer filters, and all three sessions are listed.
    EXPECT_EQ(h.count(" \n\t "), 3u);
    EXPECT_EQ(h.count("unassigned"), 2u);   // the project's display name
    EXPECT_EQ(h.count("project 000007"), 1u);
    EXPECT_EQ(h.count("REPORT"), 1u);       // the linked task's title
    EXPECT_EQ(h.count("notes report"), 0u); // never across two texts

    // Without extra texts only the intention is searched.
    SessionExplorerQuery query;
    query.searchText = "unassigned";
    EXPECT_TRUE(support::filteredSessions(h.sessions.get(), query, now, cal).empty());
    // The same index has just searched project names and task titles; asked without texts, it must
    // not match against those it saw before.
    EXPECT_TRUE(h.index.filteredSessions(h.sessions, query, now, cal).empty());
}

TEST(SessionExplorerQuery, ProjectAndWorldFilters) {
    History h;
    const UUID work = idNumber(1);
    auto elsewhere = focusSession(now - 30, 60, work);
    elsewhere.worldID = "Tannewyk";
    h.sessions = {focusSession(now - 60, 60, work), focusSession(now - 90, 60), elsewhere};
    SessionExplorerQuery query;
    query.project = SessionExplorerProjectFilter::project(work);
    EXPECT_EQ(h.listed(query).size(), 2u);
    // A project without sessions gives an empty list; it does not fall back to all of them.
    query.project = SessionExplorerProjectFilter::project(idNumber(2));
    EXPECT_TRUE(h.listed(query).empty());
    query.project = SessionExplorerProjectFilter::unassigned();
    EXPECT_EQ(h.listed(query), (std::vector<FocusSession>{h.sessions.get()[1]}));
    query.project = SessionExplorerProjectFilter::all();
    query.world = SessionExplorerWorldFilter::world("tannewyk");
    // The two sessions whose world was not set match, so "tannewyk" is the world a new
    // FocusSession starts with.
    EXPECT_EQ(h.listed(query).size(), 2u); // "Tannewyk" differs in case: not this world
    query.world = SessionExplorerWorldFilter::world("nowhere");
    EXPECT_TRUE(h.listed(query).empty());
}

TEST(SessionExplorerQuery, PeriodsAreClosedIntervalsOfCalendarDays) {
    History h;
    auto overnight = focusSession(at(cal, 2024, 5, 16, 0, 20), 1800); // 23:50 → 00:20
    auto noEnd = focusSession(at(cal, 2024, 5, 10, 12), 60);
    noEnd.endedAt.reset();
    // The sessions sit on and just beside the bounds. Today runs from 16 May 00:00 to 17 May 00:00
    // with both ends included, and a session is placed by its end, so the one from 23:50 to 00:20
    // belongs to the 16th.
    h.sessions = {focusSession(at(cal, 2024, 5, 16), 60), focusSession(at(cal, 2024, 5, 15, 23, 59, 59), 60), overnight,
                  focusSession(at(cal, 2024, 5, 10), 60), focusSession(at(cal, 2024, 5, 9, 23, 59), 60), noEnd,
                  focusSession(at(cal, 2024, 5, 17), 60)};
    auto listedIn = [&](SessionExplorerPeriod period) {
        SessionExplorerQuery query;
        query.period = period;
        return h.listed(query).size();
    };
    EXPECT_EQ(listedIn(SessionExplorerPeriod::today), 3u); // midnight at both ends, and the overnight one
    // The window opens on 10 May at 00:00, so only the session that ended at 23:59 on the 9th is
    // left out.
    EXPECT_EQ(listedIn(SessionExplorerPeriod::sevenDays), 6u);
    EXPECT_EQ(listedIn(SessionExplorerPeriod::all), 7u);

    const auto all = h.listed({});
    const auto groups = support::dayGroups(all, cal);
    // Days run newest first, and those without sessions get no group: 17, 16, 15, 10 and 9 May.
    ASSERT_EQ(groups.size(), 5u);
    EXPECT_EQ(groups[0].day, at(cal, 2024, 5, 17));
    EXPECT_EQ(groups[1].day, at(cal, 2024, 5, 16));
    EXPECT_EQ(groups[1].sessions.size(), 2u);
    // Within a day the latest end comes first, so 00:20 is ahead of midnight.
    EXPECT_EQ(*groups[1].sessions[0], overnight);
    EXPECT_EQ(groups[3].day, at(cal, 2024, 5, 10));
    EXPECT_EQ(groups[3].sessions.size(), 2u); // the one without an end goes by its start
    EXPECT_TRUE(support::dayGroups(std::vector<FocusSession>{}, cal).empty());

    const auto listed = h.index.filteredSessions(h.sessions, {}, now, cal);
    // Here the input is the index's list of pointers, which both grouping functions take and must
    // group alike.
    EXPECT_EQ(h.index.dayGroups(listed, cal), support::dayGroups(listed, cal));
}

TEST(SessionExplorerQuery, SevenDaysStartAtLocalMidnightAcrossTheClockChange) {
    // 27 March to 2 April are seven days, but the clocks go forward on 31 March, so they last 167
    // hours. Taking 168 hours off the end would start the window at 23:00 on the 26th.
    const auto interval = dateInterval(SessionExplorerPeriod::sevenDays, at(cal, 2024, 4, 2, 10), cal);
    ASSERT_TRUE(interval);
    EXPECT_EQ(interval->start, at(cal, 2024, 3, 27));
    EXPECT_EQ(interval->end, at(cal, 2024, 4, 3));
    // No interval at all means no limit, so callers have to test the result before using it.
    EXPECT_FALSE(dateInterval(SessionExplorerPeriod::all, now, cal));
    EXPECT_EQ(dateInterval(SessionExplorerPeriod::thirtyDays, now, cal)->start, at(cal, 2024, 4, 17));

    // Havana's midnight happens twice on 5 November 2023; a window starting that day starts at
    // the first one, so a session ending between the two midnights is in it.
    const Calendar havana = calendarIn("America/Havana");
    const Date firstMidnight = Date::fromUnixSeconds(1699156800);  // 2023-11-05 04:00 UTC
    // Checks the premise first: from later that day, the calendar itself must lead back to the
    // earlier midnight.
    ASSERT_EQ(havana.startOfDay(firstMidnight + 12 * 3600), firstMidnight);
    // Both windows count today as a day, so 11 November less 6 days and 4 December less 29 days
    // both reach 5 November.
    for (auto [period, today] : {std::pair{SessionExplorerPeriod::sevenDays, at(havana, 2023, 11, 11, 12)},
                                 std::pair{SessionExplorerPeriod::thirtyDays, at(havana, 2023, 12, 4, 12)}}) {
        SCOPED_TRACE(std::string(title(period)));
        const auto window = dateInterval(period, today, havana);
        EXPECT_EQ(window->start, firstMidnight);
        // Half an hour after the first midnight is still half an hour before the second, so a
        // window opening at the second would miss it.
        EXPECT_TRUE(window->contains(firstMidnight + 1800));
    }
}

TEST(SessionExplorerQuery, ListingOrderAndSelectionRepair) {
    // All but the ids of a and b are equal, so only the id can order them, and the lower one lists
    // first. c ended a second earlier and comes after both.
    auto a = focusSession(now, 60), b = a, c = focusSession(now - 1, 60);
    a.id = idNumber(2);
    b.id = idNumber(1);
    EXPECT_TRUE(support::listsBefore(b, a));
    EXPECT_FALSE(support::listsBefore(a, b));
    EXPECT_TRUE(support::listsBefore(a, c));

    const std::vector<FocusSession> listed{b, a, c};
    // A selection stays while its session is listed; otherwise it moves to the first one, and with
    // an empty list there is none.
    EXPECT_EQ(support::resolvedSelection(c.id, listed), c.id);
    EXPECT_EQ(support::resolvedSelection(UUID::random(), listed), b.id);
    EXPECT_EQ(support::resolvedSelection(std::nullopt, listed), b.id);
    EXPECT_FALSE(support::resolvedSelection(c.id, std::vector<FocusSession>{}));
}

TEST(SessionExplorerQuery, IdentifiersAndTitles) {
    // The prefixes keep a filter's value apart from the fixed ids: a world called "all" would give
    // "world-all", not "all".
    EXPECT_EQ(SessionExplorerProjectFilter::project(idNumber(1)).id(), "project-" + idNumber(1).string());
    EXPECT_EQ(SessionExplorerProjectFilter::unassigned().id(), "unassigned");
    EXPECT_EQ(SessionExplorerWorldFilter::world("tannewyk").id(), "world-tannewyk");
    EXPECT_EQ(SessionExplorerWorldFilter::all().id(), "all");
    EXPECT_NE(SessionExplorerProjectFilter::project(idNumber(1)), SessionExplorerProjectFilter::project(idNumber(2)));
    // Equal filters must hash alike, or unordered containers would not find them again.
    EXPECT_EQ(std::hash<SessionExplorerProjectFilter>{}(SessionExplorerProjectFilter::project(idNumber(1))),
              std::hash<SessionExplorerProjectFilter>{}(SessionExplorerProjectFilter::project(idNumber(1))));
    std::vector<std::string> titles;
    for (auto period : allSessionExplorerPeriods) titles.push_back(std::string(title(period)));
    EXPECT_EQ(titles, (std::vector<std::string>{"All Time", "Today", "7 Days", "30 Days"}));
    EXPECT_EQ(sessionExplorerPeriodFromString("sevenDays"), SessionExplorerPeriod::sevenDays);
    EXPECT_FALSE(sessionExplorerPeriodFromString("week"));
    EXPECT_EQ(sessionExplorerStatusFilterFromString("cancelled"), SessionExplorerStatusFilter::cancelled);
    EXPECT_FALSE(sessionExplorerStatusFilterFromString("Cancelled"));
    EXPECT_EQ(SessionExplorerQuery::defaultQuery(), SessionExplorerQuery{});
}

TEST(SessionExplorerChoices, ProjectAndWorldOrder) {
    // Letter case must not decide between different names: in byte order "alpha" would come after
    // "Beta". The two options named exactly "Work" are told apart by id, 2 before 3.
    std::vector<SessionExplorerProjectOption> options{{idNumber(3), "Work"}, {idNumber(1), "Beta"}, {idNumber(2), "Work"},
                                                      {idNumber(4), "alpha"}, {idNumber(5), "work"}};
    sortProjectOptions(options);
    std::vector<std::string> order;
    // Character 35 is the last digit of the id, enough to tell the equal names apart.
    for (const auto& o : options) order.push_back(o.name + o.id.string().substr(35));
    EXPECT_EQ(order, (std::vector<std::string>{"alpha4", "Beta1", "Work2", "Work3", "work5"}));

    // A known world comes before unknown ones, though by id "aa-unknown" would lead; the unknown
    // ones share one title and follow by id.
    std::vector<std::string> worlds{"zz-unknown", "tannewyk", "aa-unknown"};
    sortWorldIDs(worlds);
    EXPECT_EQ(worlds, (std::vector<std::string>{"tannewyk", "aa-unknown", "zz-unknown"})); // "Unavailable World"
}

TEST(SessionExplorerIndex, KeepsFindingTasksWhenTheHistoryShrinksFarBelowItsTexts) {
    History h;
    std::vector<FocusSession> many;
    // Ends are a minute apart, so note 0 is the newest, and each number appears in one intention
    // only.
    for (int i = 0; i < 1200; ++i) many.push_back(withIntention(focusSession(now - 60.0 * i, 60), "Note " + std::to_string(i)));
    h.tasks[many[700].id] = "Quarterly report";
    h.tasks[many[3].id] = "Groceries";
    h.sessions = many;
    // These searches come before the list shrinks, so the index has already worked through all
    // 1200 sessions when only two are left.
    EXPECT_EQ(h.count("quarterly"), 1u);
    EXPECT_EQ(h.count("note 11"), 111u); // 11, 110 … 119 and 1100 … 1199

    // The texts of the sessions gone are dropped; the task of the one left is still found.
    h.sessions = std::vector<FocusSession>{many[700], many[3]};
    EXPECT_EQ(h.count("quarterly"), 1u);
    EXPECT_EQ(h.count("groceries"), 1u);
    EXPECT_EQ(h.count("note 11"), 0u);
}

} // namespace session_explorer_test
