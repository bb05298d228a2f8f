/*
 * Tests how a list of focus sessions becomes at most three short insights: a week-to-date
 * comparison, the busiest six-hour block and the leading project share. Most tests build sessions
 * in memory, pass them through insights, which fixes the clock, calendar and project names, and
 * pick one result with ofKind. Sessions are placed by their end, since focusSession takes the end
 * time first and the length second. The interval helpers are also called directly to pin their
 * edges.
 */
#include "stats/metrics/GentleInsights.h"

#include "StatsFixtures.h"

#include <gtest/gtest.h>

namespace gentle_insights_test {

using namespace orvane;
using namespace orvane::statstest;

namespace {

const Calendar cal = berlin(); // weeks start on Monday
// Thursday 16 May 2024, 18:00; this week began on Monday 13 May.
const Date now = at(cal, 2024, 5, 16, 18);
// Both are Tuesdays at 10:00, so lastWeek lies before Thursday 9 May 18:00 and counts toward the
// same point last week.
const Date thisWeek = at(cal, 2024, 5, 14, 10), lastWeek = at(cal, 2024, 5, 7, 10);

// The names serve the tie tests: ids 1 and 2 differ only in case, and id 3 has the same name as no
// project. Other ids, such as 4, become Beta.
std::string nameOf(const std::optional<UUID>& id) {
    if (!id) return "Unassigned";
    if (*id == idNumber(1)) return "Work";
    if (*id == idNumber(2)) return "work";
    if (*id == idNumber(3)) return "Unassigned";
    return "Beta";
}

std::vector<GentleInsight> insights(const std::vector<FocusSession>& sessions) {
    return makeGentleInsights(sessions, now, cal, nameOf);
}

// Returns a copy, so the result outlives the temporary list that callers pass in.
std::optional<GentleInsight> ofKind(const std::vector<GentleInsight>& list, GentleInsight::Kind kind) {
    for (const auto& insight : list)
        if (insight.kind == kind) return insight;
    return std::nullopt;
}

} // namespace

TEST(GentleInsights, NothingWithoutCompletedFocusInReach) {
    EXPECT_TRUE(insights({}).empty());
    EXPECT_TRUE(insights({withKind(focusSession(thisWeek, 900), SessionKind::shortBreak),
                          focusSession(thisWeek, 900, std::nullopt, SessionStatus::cancelled),
                          focusSession(thisWeek, 900, std::nullopt, SessionStatus::running)})
                    .empty());
    // This focus is completed but lies before both compared weeks and before the 30-day window,
    // which starts on 17 April.
    EXPECT_TRUE(insights({focusSession(at(cal, 2024, 3, 1, 10), 1500)}).empty());
}

TEST(GentleInsights, WeeklyComparisonInWholeMinutes) {
    struct Case {
        double current, previous;
        const char* message;
        const char* highlight;
    };
    // Differences round to whole minutes with halves away from zero: 629 - 600 = 29 seconds gives
    // 0, while 30 and -30 seconds give 1 and -1. The highlight uses the Unicode minus sign, not a
    // hyphen.
    const std::vector<Case> table{
        {1500, 0, "You focused 25 min more than at this point last week.", "+25 min"},
        {600, 2400, "You focused 30 min less than at this point last week.", "\u221230 min"},
        {0, 600, "You focused 10 min less than at this point last week.", "\u221210 min"},
        {629, 600, "Your focused time matches this point last week.", "\u00B10 min"},
        {630, 600, "You focused 1 min more than at this point last week.", "+1 min"},
        {600, 630, "You focused 1 min less than at this point last week.", "\u22121 min"},
    };
    for (const auto& c : table) {
        std::vector<FocusSession> sessions;
        if (c.current > 0) sessions.push_back(focusSession(thisWeek, c.current));
        if (c.previous > 0) sessions.push_back(focusSession(lastWeek, c.previous));
        auto weekly = ofKind(insights(sessions), GentleInsight::Kind::weeklyComparison);
        ASSERT_TRUE(weekly) << c.message;
        EXPECT_EQ(weekly->message, c.message);
        EXPECT_EQ(weekly->highlight, c.highlight);
        EXPECT_EQ(weekly->title, "Week so far");
        EXPECT_EQ(weekly->systemImage, "calendar.badge.clock");
        EXPECT_EQ(weekly->id(), "weeklyComparison");
    }
}

TEST(GentleInsights, WeeklyStretchesEndBeforeNowAndCountBySessionEnd) {
    const Date monday = at(cal, 2024, 5, 13);
    std::vector<FocusSession> sessions{
        focusSession(monday + 600, 1200),                  // started last Sunday, counts fully
        focusSession(now, 6000),                           // ends exactly now: not yet
        focusSession(now - 7 * 86400, 6000),               // same point last week: not counted either
        focusSession(now - 7 * 86400 - 1, 60)};            // just before it: counted
    auto weekly = ofKind(insights(sessions), GentleInsight::Kind::weeklyComparison);
    ASSERT_TRUE(weekly);
    // 1200 - 60 = 1140 seconds, or 19 minutes; either 6000-second session would shift this by 100
    // minutes if it counted.
    EXPECT_EQ(weekly->highlight, "+19 min");
    EXPECT_DOUBLE_EQ(focusSecondsInInterval({monday, now}, sessions), 1200);
}

TEST(GentleInsights, FocusWindowIsTheBusiestBlockEarliestOnATie) {
    // Adds the length to the start time, because focusSession expects the end.
    auto startingAt = [](int hour, int minute, double seconds) {
        return focusSession(at(cal, 2024, 5, 14, hour, minute) + seconds, seconds);
    };
    auto window = ofKind(insights({startingAt(7, 0, 1800), startingAt(19, 0, 1800)}), GentleInsight::Kind::focusWindow);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->message, "Most of your focused time in the last 30 days happened around 06:00-11:59.");
    EXPECT_EQ(window->highlight, "06:00 \u2013 11:59");
    EXPECT_EQ(window->title, "Natural focus window");
    EXPECT_EQ(window->systemImage, "sun.max");

    // Running from 23:50 to 00:40, the long session counts wholly in the block where it began, so
    // 3000 seconds beat 600.
    window = ofKind(insights({startingAt(23, 50, 3000), startingAt(7, 0, 600)}), GentleInsight::Kind::focusWindow);
    EXPECT_EQ(window->highlight, "18:00 \u2013 23:59");
}

TEST(GentleInsights, TheLastThirtyDaysRunFromMidnightToMidnight) {
    const auto window = lastThirtyDaysInterval(now, cal);
    // 14 days of April plus 16 of May make 30, with today included up to the coming midnight.
    EXPECT_EQ(window.start, at(cal, 2024, 4, 17));
    EXPECT_EQ(window.end, at(cal, 2024, 5, 17));
    const std::vector<FocusSession> sessions{focusSession(window.start, 60), focusSession(window.end, 60),
                                             focusSession(window.start - 1, 60)};
    // The start is inclusive and the end exclusive, so only the session ending exactly at the
    // start remains.
    const auto recent = sessionsOfLastThirtyDays(sessions, now, cal);
    ASSERT_EQ(recent.size(), 1u);
    EXPECT_EQ(recent[0], sessions[0]);
}

TEST(GentleInsights, ProjectShareOfTheLastThirtyDays) {
    auto share = ofKind(insights({focusSession(thisWeek, 7200, idNumber(4)), focusSession(thisWeek, 3600)}),
                        GentleInsight::Kind::projectShare);
    ASSERT_TRUE(share);
    EXPECT_EQ(share->message, "Beta held 67% of your focused time in the last 30 days.");
    EXPECT_EQ(share->highlight, "Beta 67%");
    EXPECT_EQ(share->relatedProjectID, idNumber(4));
    EXPECT_EQ(share->title, "Project mix");
    EXPECT_EQ(share->systemImage, "folder");

    // 25200 of 28800 seconds is 87.5%, which rounds to 88%. Focus without a project can lead too,
    // and then the insight carries no project id.
    share = ofKind(insights({focusSession(thisWeek, 3600, idNumber(4)), focusSession(thisWeek, 25200)}),
                   GentleInsight::Kind::projectShare);
    EXPECT_EQ(share->message, "Unassigned held 88% of your focused time in the last 30 days.");
    EXPECT_FALSE(share->relatedProjectID);
    share = ofKind(insights({focusSession(thisWeek, 3600, idNumber(4)), focusSession(thisWeek, 25200, idNumber(1))}),
                   GentleInsight::Kind::projectShare);
    EXPECT_EQ(share->highlight, "Work 88%");
    share = ofKind(insights({focusSession(thisWeek, 3600, idNumber(4)), focusSession(thisWeek, 3600 * 7, idNumber(1)),
                             focusSession(thisWeek, -100, idNumber(4))}),
                   GentleInsight::Kind::projectShare);
    EXPECT_EQ(share->highlight, "Work 88%"); // a negative length adds nothing to the total
}

TEST(GentleInsights, ProjectShareTiesGoByNameThenIdText) {
    auto leader = [](std::vector<std::optional<UUID>> ids) {
        std::vector<FocusSession> sessions;
        for (const auto& id : ids) sessions.push_back(focusSession(thisWeek, 600, id));
        // Equal lengths force the tie. A nullopt result means that focus without a project leads,
        // not that the insight is absent, since the arrow needs one to exist.
        return ofKind(insights(sessions), GentleInsight::Kind::projectShare)->relatedProjectID;
    };
    EXPECT_EQ(leader({idNumber(4), idNumber(1)}), idNumber(4));       // Beta before Work
    EXPECT_EQ(leader({idNumber(2), idNumber(1)}), idNumber(1));       // Work and work: the smaller id text
    EXPECT_EQ(leader({idNumber(3), std::nullopt}), std::nullopt);     // two "Unassigned": no project wins
}

TEST(GentleInsights, AtMostOneOfEachKindInTheFixedOrder) {
    const auto list = insights({focusSession(thisWeek, 1500, idNumber(1)), focusSession(lastWeek, 600, idNumber(4))});
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].kind, GentleInsight::Kind::weeklyComparison);
    EXPECT_EQ(list[1].kind, GentleInsight::Kind::focusWindow);
    EXPECT_EQ(list[2].kind, GentleInsight::Kind::projectShare);
    // Parsing is case-sensitive, and an unknown spelling gives an empty result instead of a
    // default kind.
    EXPECT_EQ(gentleInsightKindFromString("projectShare"), GentleInsight::Kind::projectShare);
    EXPECT_FALSE(gentleInsightKindFromString("ProjectShare"));
}

} // namespace gentle_insights_test
