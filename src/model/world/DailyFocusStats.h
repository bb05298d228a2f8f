#pragma once

// The focus figures of one calendar day.

#include "platform/foundation/Date.h"
#include "platform/foundation/JsonFwd.h"

#include <cstdint>

namespace orvane {

struct DailyFocusStats {
    Date day; // the first moment of the day in the calendar's zone
    double focusSeconds = 0;
    std::int64_t completedFocusSessions = 0;
    std::int64_t plantedObjects = 0;

    bool operator==(const DailyFocusStats&) const = default;

    // All four keys required.
    static DailyFocusStats fromJSON(const Json& json);
    Json toJSON() const;
};

} // namespace orvane
