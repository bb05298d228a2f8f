#pragma once

// The Progress page's texts and the decisions behind them, apart from the views that show them:
// the overview tiles, the chart's short totals and axis labels, the day the detail strip shows,
// and the project comparison's shares.

#include "platform/foundation/Calendar.h"
#include "stats/progress/ProgressDashboardSnapshot.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// --- Dates. The page writes its dates in en_US_POSIX, so month and weekday names are English
// whatever the user's language, in the zone of the calendar it is given at each drawing.
struct ProgressDateFormatter {
    std::string_view pattern;   // empty: the full date style without a time
    std::string string(Date date, const platform::Calendar& calendar) const;
};
constexpr ProgressDateFormatter makePosixDateFormatter(std::string_view pattern) { return {pattern}; }
inline constexpr ProgressDateFormatter progressDayNumberFormatter = makePosixDateFormatter("d");
inline constexpr ProgressDateFormatter progressMonthDayFormatter = makePosixDateFormatter("MMM d");
inline constexpr ProgressDateFormatter progressDayHeadingFormatter = makePosixDateFormatter("EEEE, MMMM d");
inline constexpr ProgressDateFormatter progressFullDateFormatter{}; // "Wednesday, March 4, 2026"

// --- Overview tiles.
// "30 min" under an hour, else whole hours: 3,570 s read "60 min", 5,400 s "2 hr".
std::string overviewDurationText(double seconds);

// The first tile is 1.4 units wide and the other three 1 unit, where a unit is (W − 36) ÷ 4.4 of
// a row W wide (never below 0), so the tiles and their three gaps of 12 fill the row.
struct OverviewTileWidths {
    double first = 0;
    double other = 0;
};
OverviewTileWidths overviewTileWidths(double rowWidth);

struct OverviewTile {
    std::string title;
    std::string value;
    double valueSize = 30;
    std::optional<std::string> caption;
    bool operator==(const OverviewTile&) const = default;
};
// Focused time, sessions, completion rate and typical session, in that order.
std::array<OverviewTile, 4> overviewTiles(const DashboardOverviewSummary& summary, const DashboardPeriodMetrics& periodMetrics);

// --- Recent days chart.
// The total above a day's column: "25 min", then "1 hr", "1h 5m", "2h 30m".
std::string compactDurationText(double seconds);
// "0", "45 min", "2 hr", "1.5 hr" (the decimal point whatever the locale).
std::string minutesAxisLabel(std::int64_t minutes);
// "Feb 20" for the first recent day and the first of a month, else the bare day number.
std::string recentDayAxisLabel(Date date, const std::vector<DashboardDayMetrics>& recentDays,
                               const platform::Calendar& calendar);
// The day the detail strip shows: the chosen day while it is among the recent days, else the
// latest day with focus, else today; none without recent days.
std::optional<DashboardDayMetrics> resolvedSelectedRecentDay(const ProgressDashboardSnapshot& snapshot,
                                                             const platform::Calendar& calendar,
                                                             const std::optional<Date>& selectedRecentDay);
// "1 hr 20 min · 3 sessions", or "No focused time".
std::string selectedDaySummary(const DashboardDayMetrics& day);

// --- Project comparison.
inline constexpr std::size_t projectComparisonRowLimit = 6;
struct ProjectComparisonRow {
    DashboardProjectMetrics metrics;
    std::int64_t percent = 0;   // of all rows' time, the rows not shown included
    double barFraction = 0;     // of the busiest project's time
    bool operator==(const ProjectComparisonRow&) const = default;
};
// The first six rows of the period with their shares.
std::vector<ProjectComparisonRow> projectComparisonRows(const ProgressDashboardSnapshot& snapshot);
// "2 hr 5 min · 42%".
std::string projectComparisonDetail(const ProjectComparisonRow& row);

} // namespace orvane
