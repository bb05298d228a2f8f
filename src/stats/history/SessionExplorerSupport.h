#pragma once

// The History page's pure operations: what it lists and in which order, the day groups, the
// selection after the list changes, the setups worth repeating and how a session turned out.

#include "model/session/FocusSession.h"
#include "model/world/WorldObject.h"
#include "platform/foundation/Calendar.h"
#include "stats/SessionRepeatSetup.h"
#include "stats/history/SessionDayGroup.h"
#include "stats/history/SessionExplorerQuery.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace orvane::SessionExplorerSupport {

// Further texts the search looks in for a session (its project's name, its task's title).
using ExtraTexts = std::function<std::vector<std::string>(const FocusSession&)>;

// The completed and cancelled focus sessions the query keeps, in listing order. The search looks
// for the trimmed text inside the intention or one of the extra texts, ignoring case and
// diacritics.
std::vector<FocusSession> filteredSessions(const std::vector<FocusSession>& sessions, const SessionExplorerQuery& query,
                                           Date now, const platform::Calendar& calendar,
                                           const ExtraTexts& extraTexts = {});

// Listing order: the later date first, equal dates by id text.
bool listsBefore(const FocusSession& a, const FocusSession& b);

// One group per calendar day, latest first, each in listing order. The groups point into
// `sessions`.
std::vector<SessionDayGroup> dayGroups(const std::vector<FocusSession>& sessions, const platform::Calendar& calendar);
std::vector<SessionDayGroup> dayGroups(const std::vector<const FocusSession*>& sessions,
                                       const platform::Calendar& calendar);

// The requested session when the list holds it, else the first listed one, else none.
std::optional<UUID> resolvedSelection(const std::optional<UUID>& requested, const std::vector<FocusSession>& sessions);
std::optional<UUID> resolvedSelection(const std::optional<UUID>& requested,
                                      const std::vector<const FocusSession*>& sessions);

// What makes two setups the same offer.
struct SetupKey {
    UUID projectID;
    std::int64_t durationMinutes = 0;
    bool operator==(const SetupKey&) const = default;
};

// The newest completed focus sessions of distinct project and length, whose project is available,
// newest first; at most `limit`.
std::vector<SessionRepeatSetup> recentRepeatSetups(const std::vector<FocusSession>& sessions,
                                                   const std::set<UUID>& availableProjectIDs, std::int64_t limit);

// What a session grew: the object it names or was created from, else its reward species in its
// world; none for a session that did not complete.
struct GrownWorldElement {
    std::string worldID;
    std::string treeSpeciesID;
    bool operator==(const GrownWorldElement&) const = default;
};
std::optional<GrownWorldElement> grownWorldElement(const FocusSession& session, const std::vector<WorldObject>& objects);

// "That one grew an Oak. It is still standing." and the sentences for an early end or no element.
std::string outcomeSentence(SessionStatus status, const std::optional<std::string>& elementName);

} // namespace orvane::SessionExplorerSupport

template <> struct std::hash<orvane::SessionExplorerSupport::SetupKey> {
    std::size_t operator()(const orvane::SessionExplorerSupport::SetupKey& key) const noexcept {
        return std::hash<orvane::UUID>{}(key.projectID) ^
               (std::hash<std::int64_t>{}(key.durationMinutes) * 0x9E3779B97F4A7C15ull);
    }
};
