/*
 * Picks one day's finished focus sessions and adds up that day's figures. Both public functions
 * turn the date into a day interval once and hand it to sessionsOfDay, which filters and sorts.
 * One then copies the sessions out, while the other sums their counted seconds and counts the
 * planted objects in a second pass.
 */
#include "stats/metrics/TodayFocus.h"

#include "stats/metrics/StatisticsRules.h"

#include <algorithm>

namespace orvane {

namespace {

// The result points into `sessions`, so it is valid only while that vector stays alive and
// unchanged. Sorting pointers also spares moving the large records.
std::vector<const FocusSession*> sessionsOfDay(const std::vector<FocusSession>& sessions,
                                               const platform::DateInterval& day) {
    std::vector<const FocusSession*> found;
    for (std::size_t i = 0; i < sessions.size(); ++i) {
        // Sessions are large; asking for the next dates early keeps the walk from waiting on memory.
        if (i + 8 < sessions.size()) __builtin_prefetch(&sessions[i + 8].endedAt);
        const FocusSession& session = sessions[i];
        // The date first: it rules out nearly every session while reading the least memory.
        if (!day.contains(referenceTime(session)) || session.kind != SessionKind::focus) continue;
        // Sessions in any other status are dropped here, and todayFocusSummary relies on that.
        if (session.status == SessionStatus::completed || session.status == SessionStatus::cancelled)
            found.push_back(&session);
    }
    std::sort(found.begin(), found.end(), [](const FocusSession* a, const FocusSession* b) { return listsNewestFirst(*a, *b); });
    return found;
}

} // namespace

std::vector<FocusSession> focusSessionsOfDay(const std::vector<FocusSession>& sessions, Date date,
                                             const platform::Calendar& calendar) {
    std::vector<FocusSession> day;
    // Copies, so the caller's list does not depend on the lifetime of `sessions`.
    for (const FocusSession* session : sessionsOfDay(sessions, calendar.dayInterval(date))) day.push_back(*session);
    return day;
}

TodayFocusSummary todayFocusSummary(const std::vector<FocusSession>& sessions, const std::vector<WorldObject>& objects,
                                    Date date, const platform::Calendar& calendar) {
    const platform::DateInterval day = calendar.dayInterval(date);
    TodayFocusSummary summary;
    for (const FocusSession* session : sessionsOfDay(sessions, day)) {
        if (session->status == SessionStatus::completed) {
            ++summary.completedSessions;
            summary.focusSeconds += countedSeconds(*session);
        } else {
            // sessionsOfDay lets only completed and cancelled sessions through, so this one was
            // cancelled.
            summary.cancelledFocusSeconds += countedSeconds(*session);
        }
    }
    for (std::size_t i = 0; i < objects.size(); ++i) {
        // The bound keeps the index inside the vector; with eight objects or fewer nothing is
        // prefetched.
        if (i + 8 < objects.size()) __builtin_prefetch(&objects[i + 8].createdAt);
        if (day.contains(objects[i].createdAt)) ++summary.plantedObjects;
    }
    return summary;
}

} // namespace orvane
