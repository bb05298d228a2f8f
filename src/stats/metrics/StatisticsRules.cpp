/*
 * Stateless helpers that turn raw sessions and project ids into comparable figures. Lengths and
 * times are checked for NaN or infinity before they are summed, ordered or cast, because one bad
 * double would spoil all three. Both ordering functions fall back to an id when their main keys
 * tie, so equal rows keep the same order from one call to the next.
 */
#include "stats/metrics/StatisticsRules.h"

#include "model/projects/FocusProject.h"
#include "model/session/SessionDurationLimits.h"
#include "platform/foundation/Text.h"

#include <cmath>
#include <limits>

namespace orvane {

bool isCompletedFocus(const FocusSession& session) {
    return session.kind == SessionKind::focus && session.status == SessionStatus::completed;
}

Date referenceTime(const FocusSession& session) { return session.endedAt.value_or(session.startedAt); }

double countedSeconds(double actualDurationSeconds) {
    return std::isfinite(actualDurationSeconds) ? countedSessionSeconds(actualDurationSeconds) : 0;
}

double countedSeconds(const FocusSession& session) { return countedSeconds(session.actualDurationSeconds); }

double ownSeconds(double durationSeconds) {
    return std::isfinite(durationSeconds) && durationSeconds > 0 ? durationSeconds : 0;
}

bool listsNewestFirst(Date timeA, const UUID& idA, Date timeB, const UUID& idB) {
    // NaN compares false with everything, so left alone it would seem equivalent to every time and
    // break the strict weak ordering std::sort relies on. As minus infinity it goes last, and two
    // NaN times tie and are settled by their ids.
    auto key = [](Date t) {
        return std::isnan(t.secondsSinceReferenceDate) ? -std::numeric_limits<double>::infinity()
                                                       : t.secondsSinceReferenceDate;
    };
    const double ta = key(timeA), tb = key(timeB);
    if (ta != tb) return ta > tb;
    return idA < idB;
}

bool listsNewestFirst(const FocusSession& a, const FocusSession& b) {
    return listsNewestFirst(referenceTime(a), a.id, referenceTime(b), b.id);
}

platform::DateInterval daysThroughToday(Date now, const platform::Calendar& calendar, int daysBefore) {
    const Date today = calendar.startOfDay(now);
    // With daysBefore 13 the window holds 14 calendar days, today included. Its end is tomorrow's
    // midnight, an instant that liesIn still counts as inside.
    return {calendar.addingDays(today, -daysBefore), calendar.addingDays(today, 1)};
}

std::int64_t roundedWholeNumber(double value) {
    if (std::isnan(value)) return 0;
    const double rounded = std::round(value);
    // 2^63 is exactly representable; everything at or beyond it is held at the ends.
    if (rounded >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
    // Strict here, unlike the upper test: -2^63 itself fits in the result type, while 2^63 is one
    // past its maximum.
    if (rounded < -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    // Only values in range get here; casting any other double to an integer is undefined
    // behaviour.
    return static_cast<std::int64_t>(rounded);
}

std::string projectIdentity(const std::optional<UUID>& projectID) {
    return projectID ? projectID->string() : std::string(unassignedProjectIdentity);
}

bool projectIdentityLess(const std::optional<UUID>& a, const std::optional<UUID>& b) {
    // Upper-case hexadecimal digits and hyphens all sort before "u".
    if (a && b) return *a < *b;
    // At least one side has no id by now. Two missing ids give false both ways, as equals must.
    return a && !b;
}

ProjectLabel projectLabel(const std::optional<UUID>& projectID, const FocusProject* found) {
    if (found) return {found->name, found->colorHex};
    return {std::string(projectID ? archivedProjectName : unassignedProjectName), std::string(neutralProjectColorHex)};
}

int compareNames(std::string_view a, std::string_view b) {
    if (int byLocale = platform::text::localizedCaseInsensitiveCompare(a, b)) return byLocale;
    // Reached when the locale sees no difference, as with "Focus" and "focus"; the bytes then put
    // the capital first.
    const int exact = a.compare(b); // UTF-8 byte order is code-point order
    return (exact > 0) - (exact < 0);
}

bool precedesInProjectOrder(double secondsA, std::string_view nameA, const std::optional<UUID>& idA,
                            double secondsB, std::string_view nameB, const std::optional<UUID>& idB) {
    // Neither figure may be NaN, which would come neither before nor after any other row.
    if (secondsA != secondsB) return secondsA > secondsB;
    if (int byName = compareNames(nameA, nameB)) return byName < 0;
    return projectIdentityLess(idA, idB);
}

} // namespace orvane
