#pragma once

// The rules every statistic shares: which sessions count, when a session happened, how many of its
// seconds count, the newest-first order, and how a project is named, coloured and ordered.

#include "model/session/FocusSession.h"
#include "platform/foundation/Calendar.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

struct FocusProject;

inline constexpr std::string_view unassignedProjectName = "Unassigned";
inline constexpr std::string_view archivedProjectName = "Archived Project";
inline constexpr std::string_view neutralProjectColorHex = "#8E8E93";
// The identity of the group of sessions or objects without a project.
inline constexpr std::string_view unassignedProjectIdentity = "unassigned";

// A focus session that ran to its end.
bool isCompletedFocus(const FocusSession& session);

// When a session happened: its end, or its start when it has none.
Date referenceTime(const FocusSession& session);

// The seconds a session adds to any total. A negative, NaN or infinite length counts 0 (the
// session itself still counts), and a length beyond a day counts a day, so damaged records cannot
// turn a total into "nan min" or overflow it.
double countedSeconds(double actualDurationSeconds);
double countedSeconds(const FocusSession& session);
// One session's own length as its row and its detail show it: a negative, NaN or infinite length
// reads 0, and a long one reads in full (the day's cap above only keeps totals sound).
double ownSeconds(double durationSeconds);

// Newest first: later reference time first, equal times by the id text ascending. A NaN time
// sorts as the oldest, so the order stays strict on damaged records.
bool listsNewestFirst(const FocusSession& a, const FocusSession& b);
// The same order on a reference time and an id already taken from their sessions.
bool listsNewestFirst(Date timeA, const UUID& idA, Date timeB, const UUID& idB);

// From the start of the day `daysBefore` days before today to the start of tomorrow, in calendar
// days (so a window across a clock change still starts at midnight).
platform::DateInterval daysThroughToday(Date now, const platform::Calendar& calendar, int daysBefore);

// Both ends included.
inline bool liesIn(const platform::DateInterval& interval, Date date) {
    return interval.start <= date && date <= interval.end;
}

// Rounded to the nearest whole number, halves away from zero; NaN gives 0 and values beyond the
// 64-bit range are held at its ends.
std::int64_t roundedWholeNumber(double value);

// The upper-case id text, or "unassigned".
std::string projectIdentity(const std::optional<UUID>& projectID);
// Identity order: ids by their text (byte order is text order), "unassigned" after every id.
bool projectIdentityLess(const std::optional<UUID>& a, const std::optional<UUID>& b);

// How statistics name and colour a project: its own name and colour when `found`, else
// "Unassigned" (no id) or "Archived Project" (an id the current list lacks), in "#8E8E93".
struct ProjectLabel {
    std::string name;
    std::string colorHex;
    bool operator==(const ProjectLabel&) const = default;
};
ProjectLabel projectLabel(const std::optional<UUID>& projectID, const FocusProject* found);

// Project order: more seconds first, then the name under the user's locale ignoring case, then
// the exact name in code points, then the identity — total, so no two rows swap between draws.
bool precedesInProjectOrder(double secondsA, std::string_view nameA, const std::optional<UUID>& idA,
                            double secondsB, std::string_view nameB, const std::optional<UUID>& idB);

// Names compared under the user's locale ignoring case, then exactly in code points: the shared
// second and third keys of every list ordered by name.
int compareNames(std::string_view a, std::string_view b);

} // namespace orvane
