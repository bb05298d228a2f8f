#pragma once

#include "platform/foundation/JsonFwd.h"

#include <cstdint>
#include <set>

namespace orvane {

// The daily focus reminder: on or off, a time of day and the weekdays (1 Sunday … 7 Saturday) on
// which it fires. The default is off, at 09:00, Monday to Friday.
struct FocusReminderSettings {
    bool isEnabled = false;
    std::int64_t hour = 9;
    std::int64_t minute = 0;
    std::set<std::int64_t> weekdays{2, 3, 4, 5, 6};

    bool operator==(const FocusReminderSettings&) const = default;

    // Hour held to 0…23, minute to 0…59, weekdays outside 1…7 dropped (an empty set is allowed).
    // Every reminder built from loose values goes through this.
    static FocusReminderSettings make(bool isEnabled, std::int64_t hour, std::int64_t minute,
                                      const std::set<std::int64_t>& weekdays);
    FocusReminderSettings normalized() const { return make(isEnabled, hour, minute, weekdays); }

    // Decoding requires all four keys and does not normalise.
    static FocusReminderSettings fromJSON(const Json& json);
    Json toJSON() const;
};

} // namespace orvane
