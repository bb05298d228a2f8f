#pragma once

// Small makers for the statistics tests: calendars with a fixed zone and first weekday, local
// moments, ids whose text order is their number's, and sessions, objects and projects.

#include "model/projects/FocusProject.h"
#include "model/session/FocusSession.h"
#include "model/world/WorldObject.h"
#include "platform/foundation/Calendar.h"

#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>

namespace orvane::statstest {

using platform::Calendar;
using platform::DateInterval;

// Monday-first by default, the user's locale fixed.
inline Calendar calendarIn(const std::string& zone, int firstWeekday = 2) { return Calendar(zone, firstWeekday, "en_US"); }
inline Calendar berlin(int firstWeekday = 2) { return calendarIn("Europe/Berlin", firstWeekday); }

inline Date at(const Calendar& calendar, int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    auto date = calendar.date(year, month, day, hour, minute, second);
    if (!date) throw std::invalid_argument("no such local time");
    return *date;
}

// "00000000-0000-0000-0000-0000000000NN" in hexadecimal: ids sort as their numbers do.
inline UUID idNumber(unsigned long long n) {
    char text[40];
    std::snprintf(text, sizeof text, "00000000-0000-0000-0000-%012llX", n);
    return UUID::fromString(text);
}

// A focus session that ended at `end` after `seconds` (started that much earlier).
inline FocusSession focusSession(Date end, double seconds, std::optional<UUID> projectID = std::nullopt,
                                 SessionStatus status = SessionStatus::completed) {
    FocusSession s;
    s.id = UUID::random();
    s.projectId = projectID;
    s.startedAt = end - seconds;
    s.endedAt = end;
    s.plannedDurationSeconds = seconds;
    s.actualDurationSeconds = seconds;
    s.status = status;
    return s;
}

inline FocusSession withKind(FocusSession s, SessionKind kind) {
    s.kind = kind;
    return s;
}

inline WorldObject plantedObject(Date createdAt, std::optional<UUID> projectID = std::nullopt) {
    WorldObject o;
    o.id = UUID::random();
    o.createdAt = createdAt;
    o.createdFromSessionId = UUID::random();
    o.projectId = projectID;
    return o;
}

inline FocusProject project(const UUID& id, std::string name, std::string colorHex = "#112233") {
    FocusProject p;
    p.id = id;
    p.name = std::move(name);
    p.colorHex = std::move(colorHex);
    return p;
}

} // namespace orvane::statstest
