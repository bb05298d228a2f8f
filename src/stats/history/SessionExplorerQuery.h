#pragma once

// What the History page lists: a search text and four filters.

#include "platform/foundation/Calendar.h"
#include "platform/foundation/UUID.h"

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace orvane {

enum class SessionExplorerPeriod { all, today, sevenDays, thirtyDays };
inline constexpr std::array<SessionExplorerPeriod, 4> allSessionExplorerPeriods{
    SessionExplorerPeriod::all, SessionExplorerPeriod::today, SessionExplorerPeriod::sevenDays,
    SessionExplorerPeriod::thirtyDays};

// The raw value ("sevenDays"), also the identifier.
std::string_view toString(SessionExplorerPeriod period);
std::optional<SessionExplorerPeriod> sessionExplorerPeriodFromString(std::string_view text);
// "All Time", "Today", "7 Days", "30 Days".
std::string_view title(SessionExplorerPeriod period);
// From the start of today (6 or 29 days before it) to the start of tomorrow, both ends included;
// none for all time.
std::optional<platform::DateInterval> dateInterval(SessionExplorerPeriod period, Date now,
                                                   const platform::Calendar& calendar);

enum class SessionExplorerStatusFilter { all, completed, cancelled };
inline constexpr std::array<SessionExplorerStatusFilter, 3> allSessionExplorerStatusFilters{
    SessionExplorerStatusFilter::all, SessionExplorerStatusFilter::completed, SessionExplorerStatusFilter::cancelled};
std::string_view toString(SessionExplorerStatusFilter filter);
std::optional<SessionExplorerStatusFilter> sessionExplorerStatusFilterFromString(std::string_view text);

// All sessions, those of one project, or those without a project.
struct SessionExplorerProjectFilter {
    enum class Kind { all, project, unassigned };
    Kind kind = Kind::all;
    std::optional<UUID> projectID; // set for `project` only

    static SessionExplorerProjectFilter all() { return {}; }
    static SessionExplorerProjectFilter project(const UUID& id) { return {Kind::project, id}; }
    static SessionExplorerProjectFilter unassigned() { return {Kind::unassigned, std::nullopt}; }

    bool operator==(const SessionExplorerProjectFilter&) const = default;
    // "all", "project-<id text>" or "unassigned".
    std::string id() const;
};

// All sessions, or those of one world (its id matched exactly).
struct SessionExplorerWorldFilter {
    enum class Kind { all, world };
    Kind kind = Kind::all;
    std::string worldID; // set for `world` only

    static SessionExplorerWorldFilter all() { return {}; }
    static SessionExplorerWorldFilter world(std::string id) { return {Kind::world, std::move(id)}; }

    bool operator==(const SessionExplorerWorldFilter&) const = default;
    // "all" or "world-<id>".
    std::string id() const;
};

struct SessionExplorerQuery {
    std::string searchText;
    SessionExplorerWorldFilter world;
    SessionExplorerProjectFilter project;
    SessionExplorerStatusFilter status = SessionExplorerStatusFilter::all;
    SessionExplorerPeriod period = SessionExplorerPeriod::all;

    bool operator==(const SessionExplorerQuery&) const = default;

    // Every listable session of all time.
    static SessionExplorerQuery defaultQuery() { return {}; }
};

} // namespace orvane

template <> struct std::hash<orvane::SessionExplorerProjectFilter> {
    std::size_t operator()(const orvane::SessionExplorerProjectFilter& filter) const noexcept {
        const std::size_t kind = static_cast<std::size_t>(filter.kind);
        return filter.projectID ? std::hash<orvane::UUID>{}(*filter.projectID) ^ (kind * 0x9E3779B97F4A7C15ull) : kind;
    }
};
