/*
 * Filters and arranges a session history without keeping any state between calls. The query's
 * filters narrow the sessions first, and the sorted result can then be split into days and used to
 * settle the selection. Everything is ordered by `listsBefore`, on which the day groups and the
 * choice of the newest setups depend. `filteredSessions` returns copies, whereas the day groups
 * hold pointers, so the list given to `dayGroups` must outlive its groups and stay unchanged
 * meanwhile.
 */
#include "stats/history/SessionExplorerSupport.h"

#include "stats/history/FirstCharacter.h"
#include "stats/metrics/CalendarDayCache.h"
#include "stats/metrics/StatisticsRules.h"
#include "platform/foundation/Text.h"

#include <algorithm>
#include <unordered_set>

namespace orvane::SessionExplorerSupport {

namespace {

// Applies even when the status filter is `all`: sessions of another kind or status are not listed.
bool isListable(const FocusSession& session) {
    return session.kind == SessionKind::focus &&
           (session.status == SessionStatus::completed || session.status == SessionStatus::cancelled);
}

bool passesStatus(SessionExplorerStatusFilter filter, SessionStatus status) {
    switch (filter) {
    case SessionExplorerStatusFilter::all: return true;
    case SessionExplorerStatusFilter::completed: return status == SessionStatus::completed;
    case SessionExplorerStatusFilter::cancelled: return status == SessionStatus::cancelled;
    }
    return true;
}

bool passesProject(const SessionExplorerProjectFilter& filter, const std::optional<UUID>& projectID) {
    switch (filter.kind) {
    case SessionExplorerProjectFilter::Kind::all: return true;
    case SessionExplorerProjectFilter::Kind::unassigned: return !projectID;
    // Two empty optionals compare equal, so without the first test a filter lacking its id would
    // let through the sessions that have no project.
    case SessionExplorerProjectFilter::Kind::project: return projectID && projectID == filter.projectID;
    }
    return true;
}

// These two overloads let the templates below take lists of sessions and lists of pointers alike.
// The pointers must not be null.
const FocusSession& deref(const FocusSession& session) { return session; }
const FocusSession& deref(const FocusSession* session) { return *session; }

template <class Sessions>
std::vector<SessionDayGroup> groupsOf(const Sessions& sessions, const platform::Calendar& calendar) {
    std::vector<const FocusSession*> listed;
    listed.reserve(sessions.size());
    // `session` has to be a reference here: with a copy, the stored address would point at a loop
    // variable that is gone after each step.
    for (const auto& session : sessions) listed.push_back(&deref(session));
    std::sort(listed.begin(), listed.end(), [](const FocusSession* a, const FocusSession* b) { return listsBefore(*a, *b); });
    std::vector<SessionDayGroup> groups;
    CalendarDayCache days(calendar);
    for (const FocusSession* session : listed) {
        const Date day = days.day(referenceTime(*session)).start;
        // Listing order runs from the latest date down, so each day's sessions lie together.
        if (groups.empty() || !(groups.back().day == day)) groups.push_back({day, {}});
        groups.back().sessions.push_back(session);
    }
    return groups;
}

// Falls back to the front of the list as given, without sorting, so the caller passes it in
// listing order.
template <class Sessions>
std::optional<UUID> selectionIn(const std::optional<UUID>& requested, const Sessions& sessions) {
    if (requested)
        for (const auto& session : sessions)
            if (deref(session).id == *requested) return requested;
    if (sessions.empty()) return std::nullopt;
    return deref(sessions.front()).id;
}

} // namespace

bool listsBefore(const FocusSession& a, const FocusSession& b) { return listsNewestFirst(a, b); }

std::vector<FocusSession> filteredSessions(const std::vector<FocusSession>& sessions, const SessionExplorerQuery& query,
                                           Date now, const platform::Calendar& calendar, const ExtraTexts& extraTexts) {
    // Folded once here, and each searched text is folded the same way in `found`. A search of
    // nothing but spaces is trimmed to an empty needle, which skips the text test below.
    const std::string needle = platform::text::foldedForComparison(platform::text::trimmed(query.searchText));
    const std::optional<platform::DateInterval> interval = dateInterval(query.period, now, calendar);
    auto found = [&](const std::string& text) {
        return platform::text::foldedForComparison(text).find(needle) != std::string::npos;
    };
    std::vector<FocusSession> kept;
    for (const auto& session : sessions) {
        if (!isListable(session) || !passesStatus(query.status, session.status)) continue;
        if (!passesProject(query.project, session.projectId)) continue;
        if (query.world.kind == SessionExplorerWorldFilter::Kind::world && session.worldID != query.world.worldID) continue;
        if (interval && !liesIn(*interval, referenceTime(session))) continue;
        if (!needle.empty()) {
            bool matches = session.focusIntention && found(*session.focusIntention);
            // The extra texts are asked for only when the intention did not match, as they are
            // built anew by a call for each session.
            if (!matches && extraTexts)
                for (const auto& text : extraTexts(session))
                    if ((matches = found(text))) break;
            if (!matches) continue;
        }
        kept.push_back(session);
    }
    std::sort(kept.begin(), kept.end(), listsBefore);
    return kept;
}

std::vector<SessionDayGroup> dayGroups(const std::vector<FocusSession>& sessions, const platform::Calendar& calendar) {
    return groupsOf(sessions, calendar);
}

std::vector<SessionDayGroup> dayGroups(const std::vector<const FocusSession*>& sessions,
                                       const platform::Calendar& calendar) {
    return groupsOf(sessions, calendar);
}

std::optional<UUID> resolvedSelection(const std::optional<UUID>& requested, const std::vector<FocusSession>& sessions) {
    return selectionIn(requested, sessions);
}

std::optional<UUID> resolvedSelection(const std::optional<UUID>& requested,
                                      const std::vector<const FocusSession*>& sessions) {
    return selectionIn(requested, sessions);
}

std::vector<SessionRepeatSetup> recentRepeatSetups(const std::vector<FocusSession>& sessions,
                                                   const std::set<UUID>& availableProjectIDs, std::int64_t limit) {
    if (limit < 1 || availableProjectIDs.empty()) return {};
    std::vector<const FocusSession*> candidates;
    for (const auto& session : sessions)
        if (isCompletedFocus(session)) candidates.push_back(&session);
    // The store hands the history out newest first already; only another order is sorted.
    auto before = [](const FocusSession* a, const FocusSession* b) { return listsBefore(*a, *b); };
    if (!std::is_sorted(candidates.begin(), candidates.end(), before))
        std::sort(candidates.begin(), candidates.end(), before);

    std::vector<SessionRepeatSetup> setups;
    std::unordered_set<SetupKey> seen;
    for (const FocusSession* session : candidates) {
        // The set lookup needs a project id, so sessions without one are dropped first.
        if (!session->projectId || !availableProjectIDs.contains(*session->projectId)) continue;
        SessionRepeatSetup setup = SessionRepeatSetup::of(*session);
        // Candidates run newest first, so the first session of a project and length wins. With
        // lengths 25, 25 and 50 for one project and a limit of 2, the second 25 is skipped and the
        // result is 25 and 50.
        if (!seen.insert({*session->projectId, setup.durationMinutes}).second) continue;
        setups.push_back(std::move(setup));
        if (static_cast<std::int64_t>(setups.size()) >= limit) break;
    }
    return setups;
}

// The object the session names is searched for first, through the whole list, so it wins over an
// earlier object that merely points back at the session. An id that matches no object falls
// through to that second search.
std::optional<GrownWorldElement> grownWorldElement(const FocusSession& session, const std::vector<WorldObject>& objects) {
    if (session.status != SessionStatus::completed) return std::nullopt;
    const WorldObject* grown = nullptr;
    if (session.generatedObjectId)
        for (const auto& object : objects)
            if (object.id == *session.generatedObjectId) {
                grown = &object;
                break;
            }
    if (!grown)
        for (const auto& object : objects)
            if (object.createdFromSessionId == session.id) {
                grown = &object;
                break;
            }
    // The world comes from the object itself here; the session's own world is used only with the
    // reward species.
    if (grown) return GrownWorldElement{grown->worldID, grown->treeSpeciesID};
    if (session.rewardTreeSpeciesID) return GrownWorldElement{session.worldID, *session.rewardTreeSpeciesID};
    return std::nullopt;
}

std::string outcomeSentence(SessionStatus status, const std::optional<std::string>& elementName) {
    if (status != SessionStatus::completed) return "That focus ended early, so nothing was planted.";
    if (!elementName || elementName->empty()) return "That focus is saved, but no world element grew.";
    const std::string initial = platform::text::uppercased(firstCharacter(*elementName).value_or(""));
    // An empty text would be found at position 0 and count as a vowel, hence the first test. "Oak"
    // gives "O" and "an Oak", "Birch" gives "a Birch".
    const bool vowel = !initial.empty() && std::string_view("AEIOU").find(initial) != std::string_view::npos;
    return "That one grew " + std::string(vowel ? "an" : "a") + " " + *elementName + ". It is still standing.";
}

} // namespace orvane::SessionExplorerSupport
