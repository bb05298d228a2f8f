/*
 * Turns the figures of a finished snapshot into the strings, tile sizes and shares that the
 * Progress page shows. Nothing is stored between calls: the calendar, the snapshot and the chosen
 * day come in as arguments each time. Durations follow three roundings, for tiles, column totals
 * and axis labels, so the same number of seconds can read differently in each.
 */
#include "stats/progress/ProgressDashboardPresentation.h"

#include "model/world/FocusDurationText.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Text.h"
#include "stats/metrics/DayMetrics.h"
#include "stats/metrics/PeriodMetrics.h"
#include "stats/metrics/StatisticsRules.h"

#include <algorithm>
#include <charconv>

namespace orvane {

std::string ProgressDateFormatter::string(Date date, const platform::Calendar& calendar) const {
    if (pattern.empty())
        return platform::formatWithStyles(date, platform::FormatStyle::fullStyle, platform::FormatStyle::none,
                                          platform::posixLocaleID, calendar);
    return platform::formatDate(date, pattern, calendar);
}

std::string overviewDurationText(double seconds) {
    // The unit is chosen from the unrounded seconds, and hours are then rounded, so 3,600 s
    // through 5,399 s all read "1 hr".
    if (seconds < 3600) return std::to_string(roundedWholeNumber(seconds / 60)) + " min";
    return std::to_string(roundedWholeNumber(seconds / 3600)) + " hr";
}

OverviewTileWidths overviewTileWidths(double rowWidth) {
    // For a row 476 wide the unit is 440 / 4.4 = 100, giving tiles of 140, 100, 100 and 100 that
    // fill the row with the 36 of gaps.
    const double unit = std::max(rowWidth - 36, 0.0) / 4.4;
    return {unit * 1.4, unit};
}

std::array<OverviewTile, 4> overviewTiles(const DashboardOverviewSummary& summary, const DashboardPeriodMetrics& periodMetrics) {
    // The test for no sessions avoids dividing by zero. 5,400 s over 4 sessions is 22.5 minutes,
    // shown as 23. The average comes from periodMetrics and the median beside it from summary, so
    // both arguments should cover the same period.
    const std::int64_t average = periodMetrics.completedSessions < 1
                                     ? 0
                                     : roundedWholeNumber(periodMetrics.focusSeconds / 60 /
                                                          static_cast<double>(periodMetrics.completedSessions));
    return {{
        {"Focused time", overviewDurationText(summary.focusSeconds), 44, std::nullopt},
        {"Sessions", std::to_string(summary.completedSessions), 30, "on " + platform::text::counted(summary.daysWithFocus, "day", "days")},
        {"Completed",
         std::to_string(completionRatePercent(periodMetrics.completedSessions, periodMetrics.cancelledSessions)) + "%", 30,
         platform::text::counted(summary.worldElements, "world element", "world elements")},
        {"Typical session", std::to_string(roundedWholeNumber(summary.medianSessionSeconds / 60)) + " min", 30,
         "median · average " + std::to_string(average) + " min"},
    }};
}

std::string compactDurationText(double seconds) {
    // Rounding to whole minutes before splitting keeps the parts consistent: 3,599 s becomes 60
    // minutes and reads "1 hr", never "60 min".
    const std::int64_t minutes = roundedWholeNumber(seconds / 60);
    if (minutes <= 59) return std::to_string(minutes) + " min";
    const std::int64_t hours = minutes / 60, rest = minutes % 60;
    if (rest == 0) return std::to_string(hours) + " hr";
    return std::to_string(hours) + "h " + std::to_string(rest) + "m";
}

std::string minutesAxisLabel(std::int64_t minutes) {
    if (minutes == 0) return "0";
    if (minutes <= 59) return std::to_string(minutes) + " min";
    if (minutes % 60 == 0) return std::to_string(minutes / 60) + " hr";
    // One decimal with a point, whatever the process's locale says.
    char text[64];
    // 100 minutes gives "1.7". to_chars writes no terminating zero, so the string is built from
    // the range up to the returned end; 64 characters are ample for any 64-bit count of minutes.
    auto end = std::to_chars(text, text + sizeof text, static_cast<double>(minutes) / 60, std::chars_format::fixed, 1).ptr;
    return std::string(text, end) + " hr";
}

std::string recentDayAxisLabel(Date date, const std::vector<DashboardDayMetrics>& recentDays,
                               const platform::Calendar& calendar) {
    // An exact comparison, so `date` must be the very value stored in the list, not just a time on
    // the same day.
    const bool first = !recentDays.empty() && date == recentDays.front().day;
    if (first || calendar.components(date).day == 1) return progressMonthDayFormatter.string(date, calendar);
    return progressDayNumberFormatter.string(date, calendar);
}

std::optional<DashboardDayMetrics> resolvedSelectedRecentDay(const ProgressDashboardSnapshot& snapshot,
                                                             const platform::Calendar& calendar,
                                                             const std::optional<Date>& selectedRecentDay) {
    const auto& days = snapshot.recentDays;
    // A chosen day that has left the recent days matches nothing and falls through to the defaults
    // below, so an outdated choice needs no clearing first.
    if (selectedRecentDay)
        for (const auto& day : days)
            if (calendar.isSameDay(day.day, *selectedRecentDay)) return day;
    if (auto latest = latestFocusedDay(days)) return latest;
    // The list runs from oldest to newest, so its last entry is today.
    if (!days.empty()) return days.back();
    return std::nullopt;
}

std::string selectedDaySummary(const DashboardDayMetrics& day) {
    // Written as a negation so that NaN also reads as no focus.
    if (!(day.focusSeconds > 0)) return "No focused time";
    return formattedFocusDuration(day.focusSeconds) + " · " + platform::text::counted(day.completedFocusSessions, "session", "sessions");
}

std::vector<ProjectComparisonRow> projectComparisonRows(const ProgressDashboardSnapshot& snapshot) {
    double total = 0;
    // Summed over all rows before the limit is applied, so the shares shown can add up to less
    // than 100.
    for (const auto& row : snapshot.projectMetrics) total += row.focusSeconds;
    // Prevents division by zero when no row has time; the negated test catches a NaN total too.
    if (!(total >= 1)) total = 1;
    const double busiest = std::max(1.0, snapshot.maximumProjectFocusSeconds);
    std::vector<ProjectComparisonRow> rows;
    const std::size_t shown = std::min(snapshot.projectMetrics.size(), projectComparisonRowLimit);
    for (std::size_t i = 0; i < shown; ++i) {
        const auto& metrics = snapshot.projectMetrics[i];
        // With rows of 3,600, 1,800 and 600 s and a maximum of 3,600, the percentages are 60, 30
        // and 10, and the bars 1, 0.5 and about 0.17. Each percentage is rounded on its own, so
        // even a complete list may not add up to exactly 100.
        rows.push_back({metrics, roundedWholeNumber(metrics.focusSeconds / total * 100), metrics.focusSeconds / busiest});
    }
    return rows;
}

std::string projectComparisonDetail(const ProjectComparisonRow& row) {
    return formattedFocusDuration(row.metrics.focusSeconds) + " · " + std::to_string(row.percent) + "%";
}

} // namespace orvane
