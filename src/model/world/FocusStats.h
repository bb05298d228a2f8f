#pragma once

// The user's history summed up: focus time, completed focus sessions and planted objects, in all
// and per calendar day. Never updated piece by piece: `rebuild` computes it from everything.

#include "model/session/FocusSession.h"
#include "model/world/DailyFocusStats.h"
#include "model/world/WorldObject.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/JsonFwd.h"

#include <cstdint>
#include <vector>

namespace orvane {

struct FocusStats {
    double totalFocusSeconds = 0;
    std::int64_t completedFocusSessions = 0;
    std::int64_t plantedObjects = 0;
    std::vector<DailyFocusStats> dailyHistory; // newest day first

    bool operator==(const FocusStats&) const = default;

    // All four keys required.
    static FocusStats fromJSON(const Json& json);
    Json toJSON() const;

    // Counts completed focus sessions (each on the day it ended, or started when it has no end;
    // each adds `countedSessionSeconds` of its duration: nothing when negative or NaN, at most a
    // day) and every given object (on the day it was planted, whatever its world), by the days of
    // `calendar`.
    static FocusStats rebuild(const std::vector<FocusSession>& sessions, const std::vector<WorldObject>& objects,
                              const platform::Calendar& calendar);
};

} // namespace orvane
