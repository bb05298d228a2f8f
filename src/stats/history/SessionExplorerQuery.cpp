/*
 * Turns the filter choices into texts and back, and a period into the dates it covers. Both
 * parsers compare against `toString` for each value of the matching array, so a new value needs an
 * entry there as well as a switch case. The returns after the switches answer for a value outside
 * the enum, which is treated as no filter.
 */
#include "stats/history/SessionExplorerQuery.h"

#include "stats/metrics/StatisticsRules.h"

namespace orvane {

std::string_view toString(SessionExplorerPeriod period) {
    switch (period) {
    case SessionExplorerPeriod::all: return "all";
    case SessionExplorerPeriod::today: return "today";
    case SessionExplorerPeriod::sevenDays: return "sevenDays";
    case SessionExplorerPeriod::thirtyDays: return "thirtyDays";
    }
    return "all";
}

// The match is exact: "sevenDays" is found, while the title "7 Days" gives none.
std::optional<SessionExplorerPeriod> sessionExplorerPeriodFromString(std::string_view text) {
    for (auto period : allSessionExplorerPeriods)
        if (toString(period) == text) return period;
    return std::nullopt;
}

std::string_view title(SessionExplorerPeriod period) {
    switch (period) {
    case SessionExplorerPeriod::all: return "All Time";
    case SessionExplorerPeriod::today: return "Today";
    case SessionExplorerPeriod::sevenDays: return "7 Days";
    case SessionExplorerPeriod::thirtyDays: return "30 Days";
    }
    return "All Time";
}

std::optional<platform::DateInterval> dateInterval(SessionExplorerPeriod period, Date now,
                                                   const platform::Calendar& calendar) {
    int daysBack = 0;
    switch (period) {
    case SessionExplorerPeriod::all: return std::nullopt;
    case SessionExplorerPeriod::today: daysBack = 0; break;
    // Today is one of the seven, so on the 10th the first day is the 4th.
    case SessionExplorerPeriod::sevenDays: daysBack = 6; break;
    case SessionExplorerPeriod::thirtyDays: daysBack = 29; break;
    }
    return daysThroughToday(now, calendar, daysBack);
}

std::string_view toString(SessionExplorerStatusFilter filter) {
    switch (filter) {
    case SessionExplorerStatusFilter::all: return "all";
    case SessionExplorerStatusFilter::completed: return "completed";
    case SessionExplorerStatusFilter::cancelled: return "cancelled";
    }
    return "all";
}

std::optional<SessionExplorerStatusFilter> sessionExplorerStatusFilterFromString(std::string_view text) {
    for (auto filter : allSessionExplorerStatusFilters)
        if (toString(filter) == text) return filter;
    return std::nullopt;
}

// A `project` filter without an id gives the bare "project-" instead of reading an empty optional.
std::string SessionExplorerProjectFilter::id() const {
    switch (kind) {
    case Kind::all: return "all";
    case Kind::project: return "project-" + (projectID ? projectID->string() : std::string());
    case Kind::unassigned: return "unassigned";
    }
    return "all";
}

// The prefix keeps a world whose id is "all" ("world-all") apart from the filter for all worlds.
std::string SessionExplorerWorldFilter::id() const { return kind == Kind::all ? "all" : "world-" + worldID; }

} // namespace orvane
