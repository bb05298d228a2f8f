/*
 * Checks the wording and arithmetic behind the progress dashboard by calling its functions
 * directly, with no page open. The builders at the top make days, project rows and snapshots,
 * which the tests hand to the presentation functions and to the static text helpers of the view.
 * Many expectations sit on a rounding edge or a fallback, so a small change of formula shows up as
 * a different text.
 */
#include "stats/progress/ProgressDashboardPresentation.h"
#include "ui/stats/progress/ProgressDashboardView.h"

#include "stats/StatsFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace orvane;
using namespace orvane::statstest;

namespace {

DashboardDayMetrics dayOf(Date day, double seconds, std::int64_t sessions = 1) {
    DashboardDayMetrics d;
    d.day = day;
    d.focusSeconds = seconds;
    d.completedFocusSessions = sessions;
    return d;
}

// The 14 days from 20 February to 5 March 2026, with focus on the given ones (days after the
// first).
std::vector<DashboardDayMetrics> fourteenDays(const Calendar& calendar, std::vector<int> focused = {}) {
    std::vector<DashboardDayMetrics> days;
    for (int i = 0; i < 14; ++i) {
        const bool hasFocus = std::find(focused.begin(), focused.end(), i) != focused.end();
        // Stepping by calendar days rather than by 86400 seconds puts each entry on its own date.
        // A focused day counts 30 minutes and one session, any other zero of both.
        days.push_back(dayOf(calendar.addingDays(at(calendar, 2026, 2, 20), i), hasFocus ? 1800 : 0, hasFocus ? 1 : 0));
    }
    return days;
}

DashboardProjectMetrics row(std::string name, double seconds) {
    DashboardProjectMetrics r;
    r.projectID = UUID::random();
    r.projectName = std::move(name);
    r.focusSeconds = seconds;
    return r;
}

ProgressDashboardSnapshot withRows(std::vector<DashboardProjectMetrics> rows) {
    ProgressDashboardSnapshot s;
    // The maximum has to be taken before the next line moves the rows away; without rows it keeps
    // its default.
    for (const auto& r : rows) s.maximumProjectFocusSeconds = std::max(s.maximumProjectFocusSeconds, r.focusSeconds);
    s.projectMetrics = std::move(rows);
    return s;
}

} // namespace

TEST(ProgressTexts, DurationsOfTilesColumnsAndAxis) {
    struct Case {
        double seconds;
        const char* overview;
        const char* compact;
    };
    // Tiles choose the unit from the raw seconds and show whole hours from 3600 on: 3580 reads 60
    // min, 5400 (1.5 hours) reads 2 hr. Columns round to minutes before they choose, so 3580
    // becomes 1 hr, and 3900 keeps its remainder as 1h 5m.
    for (const Case& c : std::vector<Case>{
             {0, "0 min", "0 min"},
             {1500, "25 min", "25 min"},
             {1770, "30 min", "30 min"},
             {3570, "60 min", "1 hr"},   // 59.5 minutes round up to an hour on a column
             {3580, "60 min", "1 hr"},
             {3600, "1 hr", "1 hr"},
             {3900, "1 hr", "1h 5m"},
             {5400, "2 hr", "1h 30m"},
             {9000, "3 hr", "2h 30m"},
         }) {
        EXPECT_EQ(overviewDurationText(c.seconds), c.overview) << c.seconds;
        EXPECT_EQ(compactDurationText(c.seconds), c.compact) << c.seconds;
    }
    // From 60 minutes on the axis counts hours with at most one decimal: 100 / 60 = 1.67 reads 1.7
    // hr, while 120 drops the decimal.
    const std::pair<std::int64_t, const char*> axis[] = {{0, "0"},        {45, "45 min"},  {59, "59 min"}, {60, "1 hr"},
                                                         {90, "1.5 hr"},  {100, "1.7 hr"}, {120, "2 hr"},  {150, "2.5 hr"},
                                                         {180, "3 hr"},   {-5, "-5 min"}};
    for (auto [minutes, text] : axis) EXPECT_EQ(minutesAxisLabel(minutes), text) << minutes;
}

TEST(ProgressTexts, DatesAreEnglishInTheCalendarsZone) {
    const Calendar german("Europe/Berlin", 2, "de_DE");
    // This moment is 23:30 UTC on 3 March, so a formatter that ignored the calendar's zone and
    // used UTC would print Tuesday.
    const Date wednesday = at(german, 2026, 3, 4, 0, 30);
    EXPECT_EQ(progressDayHeadingFormatter.string(wednesday, german), "Wednesday, March 4");
    EXPECT_EQ(progressFullDateFormatter.string(wednesday, german), "Wednesday, March 4, 2026");
    EXPECT_EQ(ProgressDashboardView::periodCaption(ProgressPeriod::thisMonth, wednesday, german), "March 2026");
    EXPECT_EQ(ProgressDashboardView::periodCaption(ProgressPeriod::thisYear, wednesday, german), "2026");
    for (auto period : {ProgressPeriod::thisWeek, ProgressPeriod::last30Days, ProgressPeriod::allTime})
        EXPECT_EQ(ProgressDashboardView::periodCaption(period, wednesday, german), title(period));
    // Half past midnight in Berlin is still the evening before in New York.
    EXPECT_EQ(progressDayHeadingFormatter.string(wednesday, calendarIn("America/New_York")), "Tuesday, March 3");

    const auto days = fourteenDays(german);
    std::vector<std::string> labels;
    // The month is named on the first column and where it changes: 20 February plus 9 days is 1
    // March, so index 9 reads Mar 1.
    for (const auto& d : days) labels.push_back(recentDayAxisLabel(d.day, days, german));
    EXPECT_EQ(labels, (std::vector<std::string>{"Feb 20", "21", "22", "23", "24", "25", "26", "27", "28", "Mar 1", "2", "3",
                                                "4", "5"}));
}

TEST(ProgressTexts, SummariesOfDaysAndRecentDays) {
    const Calendar calendar = berlin();
    EXPECT_EQ(selectedDaySummary(dayOf(Date(0), 80 * 60, 3)), "1 hr 20 min · 3 sessions");
    EXPECT_EQ(selectedDaySummary(dayOf(Date(0), 45 * 60, 1)), "45 min · 1 session");
    EXPECT_EQ(selectedDaySummary(dayOf(Date(0), 0, 0)), "No focused time");

    EXPECT_EQ(ProgressDashboardView::recentDaysSummaryText(fourteenDays(calendar)), "No focus yet");
    auto days = fourteenDays(calendar, {3});
    EXPECT_EQ(ProgressDashboardView::recentDaysSummaryText(days), "30 min total · 1 focus day");
    days = fourteenDays(calendar, {0, 2, 4, 6, 8});
    // Four days of 1800 seconds plus this one of 2700 make 9900 seconds, which is 2 hr 45 min.
    days[8].focusSeconds = 1800 + 15 * 60;
    EXPECT_EQ(ProgressDashboardView::recentDaysSummaryText(days), "2 hr 45 min total · 5 focus days");
}

TEST(ProgressTexts, TheDayTheStripShows) {
    const Calendar calendar = berlin();
    ProgressDashboardSnapshot snapshot;
    snapshot.recentDays = fourteenDays(calendar, {2, 9});
    const auto& days = snapshot.recentDays;
    struct Case {
        const char* what;
        std::optional<Date> selected;
        std::optional<Date> shown;
    };
    // The first case lies 13 hours after the entry's own time, so comparing instants would miss
    // it. The last asks for 19 February, one day before the window, and falls back as if nothing
    // were chosen: to index 9, the later of the two focus days.
    for (const Case& c : std::vector<Case>{
             {"a chosen day, matched by calendar day", days[4].day + 3600 * 13, days[4].day},
             {"nothing chosen: the latest day with focus", std::nullopt, days[9].day},
             {"a day that left the window", calendar.addingDays(days[0].day, -1), days[9].day},
         }) {
        auto shown = resolvedSelectedRecentDay(snapshot, calendar, c.selected);
        EXPECT_EQ(shown ? std::optional<Date>(shown->day) : std::nullopt, c.shown) << c.what;
    }
    // With no focus at all the fallback is the last day of the window, 5 March.
    snapshot.recentDays = fourteenDays(calendar);
    EXPECT_EQ(resolvedSelectedRecentDay(snapshot, calendar, std::nullopt)->day, snapshot.recentDays.back().day);
    snapshot.recentDays.clear();
    EXPECT_FALSE(resolvedSelectedRecentDay(snapshot, calendar, days[3].day));
}

TEST(ProgressTexts, OverviewTiles) {
    auto texts = [](const DashboardOverviewSummary& summary, const DashboardPeriodMetrics& metrics) {
        std::vector<std::string> out;
        for (const auto& tile : overviewTiles(summary, metrics))
            out.push_back(tile.title + "|" + tile.value + "|" + tile.caption.value_or("-"));
        return out;
    };
    // With no sessions the completion rate and the average would both divide by zero; they have to
    // read 0% and 0 min.
    EXPECT_EQ(texts({}, {}), (std::vector<std::string>{"Focused time|0 min|-", "Sessions|0|on 0 days", "Completed|0%|0 world elements",
                                                       "Typical session|0 min|median · average 0 min"}));
    EXPECT_EQ(texts({1500, 1, 1, 1, 1500}, {1500, 1, 0}),
              (std::vector<std::string>{"Focused time|25 min|-", "Sessions|1|on 1 day", "Completed|100%|1 world element",
                                        "Typical session|25 min|median · average 25 min"}));
    // Two completed and one cancelled; the average is of the period's completed sessions.
    auto tiles = overviewTiles({5400, 2, 2, 2, 1800}, {5400, 2, 1});
    // 2 / (2 + 1) is 66.7 percent, rounded to 67.
    EXPECT_EQ(tiles[2].value, "67%");
    EXPECT_EQ(tiles[3].caption, "median · average 45 min");
    EXPECT_EQ(tiles[0].valueSize, 44);
    EXPECT_EQ(tiles[1].valueSize, 30);

    // Three gaps of 12 take 36 of the 936 and leave 900. The first tile is 1.4 times as wide as
    // each of the other three, so those get 900 / 4.4 = 204.55 and the first 286.36.
    const auto wide = overviewTileWidths(936);
    EXPECT_NEAR(wide.first, 286.36, 0.01);
    EXPECT_NEAR(wide.other, 204.55, 0.01);
    EXPECT_NEAR(wide.first + 3 * wide.other + 36, 936, 1e-9);
    // The gaps alone need 36, more than the 30 offered, so the widths stop at zero instead of
    // going negative.
    const auto narrow = overviewTileWidths(30);
    EXPECT_EQ(narrow.first, 0);
    EXPECT_EQ(narrow.other, 0);
}

TEST(ProgressTexts, ProjectSharesAndBars) {
    struct Case {
        const char* what;
        std::vector<double> seconds;
        std::vector<std::int64_t> percents;
        std::vector<double> fractions;
    };
    // The percent is a share of the total, the bar a fraction of the longest row: 600 of 2800 is
    // 21 percent, but its bar is 600 / 700. Each percent is rounded by itself, so the sum may miss
    // 100: three thirds give 99, and 87.5 with 12.5 give 101.
    for (const Case& c : std::vector<Case>{
             {"seven projects: six shown, shares of all seven", {700, 600, 500, 400, 300, 200, 100}, {25, 21, 18, 14, 11, 7}, {1, 6. / 7, 5. / 7, 4. / 7, 3. / 7, 2. / 7}},
             {"three equal", {600, 600, 600}, {33, 33, 33}, {1, 1, 1}},
             {"one eighth rounds half up", {700, 100}, {88, 13}, {1, 1. / 7}},
             {"only objects", {3600, 0}, {100, 0}, {1, 0}},
             {"all zero divides by one", {0, 0}, {0, 0}, {0, 0}},
             {"one project", {1200}, {100}, {1}},
         }) {
        std::vector<DashboardProjectMetrics> rows;
        for (double s : c.seconds) rows.push_back(row("P" + std::to_string(rows.size()), s));
        const auto shown = projectComparisonRows(withRows(rows));
        std::vector<std::int64_t> percents;
        std::vector<double> fractions;
        for (const auto& r : shown) {
            percents.push_back(r.percent);
            fractions.push_back(r.barFraction);
        }
        EXPECT_EQ(percents, c.percents) << c.what;
        ASSERT_EQ(fractions.size(), c.fractions.size()) << c.what;
        for (std::size_t i = 0; i < fractions.size(); ++i) EXPECT_NEAR(fractions[i], c.fractions[i], 1e-12) << c.what;
    }
    // Rows keep the order given, so rows[0] is Writing although Reading is longer. Its 7500 of
    // 18000 seconds are 41.7 percent, and 125 minutes read 2 hr 5 min.
    auto rows = projectComparisonRows(withRows({row("Writing", 7500), row("Reading", 10500)}));
    EXPECT_EQ(projectComparisonDetail(rows[0]), "2 hr 5 min · 42%");
    EXPECT_EQ(projectComparisonDetail(projectComparisonRows(withRows({row("Seeds", 0)}))[0]), "0 min · 0%");
}
