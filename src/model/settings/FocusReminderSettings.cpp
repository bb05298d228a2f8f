/*
 * Builds reminder settings from loose values and converts them to and from JSON. make() brings the
 * time and weekdays into range, while fromJSON keeps the numbers as the record has them, so a
 * caller that needs a valid time calls normalized() on the result.
 */
#include "model/settings/FocusReminderSettings.h"

#include "platform/foundation/Json.h"

#include <algorithm>

namespace orvane {

using platform::json::ObjectReader;
using platform::json::ObjectWriter;

FocusReminderSettings FocusReminderSettings::make(bool isEnabled, std::int64_t hour, std::int64_t minute,
                                                  const std::set<std::int64_t>& weekdays) {
    FocusReminderSettings s;
    s.isEnabled = isEnabled;
    // Values out of range stop at the nearest end and do not wrap: hour 24 becomes 23, not 0.
    s.hour = std::clamp<std::int64_t>(hour, 0, 23);
    s.minute = std::clamp<std::int64_t>(minute, 0, 59);
    // A default-built record already holds Monday to Friday; without clearing, {1} would come out
    // as 1 to 6.
    s.weekdays.clear();
    for (auto day : weekdays)
        if (day >= 1 && day <= 7) s.weekdays.insert(day);
    return s;
}

FocusReminderSettings FocusReminderSettings::fromJSON(const Json& json) {
    ObjectReader r(json, "FocusReminderSettings");
    FocusReminderSettings s;
    s.isEnabled = r.required<bool>("isEnabled");
    s.hour = r.required<std::int64_t>("hour");
    s.minute = r.required<std::int64_t>("minute");
    s.weekdays = r.required<std::set<std::int64_t>>("weekdays");
    return s;
}

Json FocusReminderSettings::toJSON() const {
    return ObjectWriter("FocusReminderSettings")
        .set("isEnabled", isEnabled)
        .set("hour", hour)
        .set("minute", minute)
        .set("weekdays", weekdays)
        .take();
}

} // namespace orvane
