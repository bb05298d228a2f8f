/*
 * Builds filled-in model records by value, with no store involved, so a test states only the
 * number, times or text it cares about. Session, tree, preset and run ids come from one shared
 * numbering: the same number given to two builders yields the same id, so a test that needs
 * distinct ids must pass distinct numbers.
 */
#pragma once

// Small records for the store's load and write tests, numbered so that the id order is plain.

#include "model/presets/ActiveTimerPresetRun.h"
#include "model/presets/TimerPreset.h"
#include "model/session/FocusSession.h"
#include "model/tasks/ExternalTaskReference.h"
#include "model/world/WorldObject.h"

#include <cstdio>
#include <optional>

namespace orvane::testing {

// "00000000-0000-4000-8000-" and n in twelve digits: a higher n is a later id in text order.
inline UUID numberedID(int n) {
    // 24 characters of prefix, 12 digits and the terminating null make 37.
    char text[37];
    std::snprintf(text, sizeof text, "00000000-0000-4000-8000-%012d", n);
    return UUID::fromString(text);
}

// The end is derived from the length: a start of 1000 with the default 1500 ends at 2500.
inline FocusSession completedFocus(int n, Date startedAt, double seconds = 1500) {
    FocusSession s;
    s.id = numberedID(n);
    s.startedAt = startedAt;
    s.endedAt = startedAt + seconds;
    s.plannedDurationSeconds = seconds;
    s.runtimeDurationSeconds = seconds;
    s.actualDurationSeconds = seconds;
    s.status = SessionStatus::completed;
    return s;
}

// Running since `startedAt`, nothing folded in yet.
inline FocusSession runningFocus(int n, Date startedAt, double seconds = 1500) {
    FocusSession s = completedFocus(n, startedAt, seconds);
    // Undoes what completedFocus filled in for a finished session; the planned and runtime
    // durations stay at `seconds`.
    s.endedAt = std::nullopt;
    s.actualDurationSeconds = 0;
    s.lastStartedAt = startedAt;
    s.status = SessionStatus::running;
    return s;
}

// The link goes one way: the tree names its session, but `from.generatedObjectId` is left
// untouched.
inline WorldObject plantedTree(int n, const FocusSession& from, Date createdAt) {
    WorldObject o;
    o.id = numberedID(n);
    o.createdAt = createdAt;
    o.createdFromSessionId = from.id;
    o.placementId = "slot-" + std::to_string(n);
    o.positionX = 0.25;
    o.positionY = 0.75;
    o.growthStage = 5;
    o.plannedDurationSeconds = from.plannedDurationSeconds;
    return o;
}

// Presets made with the defaults tie on sortOrder and createdAt, leaving the id to tell their
// order.
inline TimerPreset preset(int n, const std::string& name, std::int64_t sortOrder = 0, Date createdAt = Date(100)) {
    TimerPreset p;
    p.id = numberedID(n);
    p.name = name;
    p.focusMinutes = 25;
    p.breakMinutes = 5;
    p.roundCount = 4;
    p.projectID = UUID::fromString("11111111-1111-1111-1111-111111111111");
    p.sortOrder = sortOrder;
    p.createdAt = createdAt;
    p.updatedAt = createdAt;
    return p;
}

inline ActiveTimerPresetRun presetRun(int n, Date startedAt, std::optional<UUID> currentSession = std::nullopt) {
    ActiveTimerPresetRun r;
    r.id = numberedID(n);
    // Run 5 points at the id of preset(6, ...), so a matching preset must be numbered one higher.
    r.sourcePresetID = numberedID(n + 1);
    r.presetName = "Morning";
    r.focusMinutes = 25;
    r.breakMinutes = 5;
    r.roundCount = 4;
    r.projectID = UUID::fromString("11111111-1111-1111-1111-111111111111");
    r.startedAt = startedAt;
    r.currentSessionID = currentSession;
    return r;
}

// A Reminders task in the list "inbox".
inline ExternalTaskReference task(const std::string& id) {
    ExternalTaskReference t;
    t.taskID = id;
    t.listID = "inbox";
    t.title = "Task " + id;
    t.listTitle = "Inbox";
    return t;
}

} // namespace orvane::testing
