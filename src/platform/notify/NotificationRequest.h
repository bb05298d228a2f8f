#pragma once

#include <optional>
#include <string>

namespace orvane::platform::notify {

// The application a notification comes from, as the desktop shows it beside the notification.
inline constexpr char notifyingApplicationName[] = "ORVANE";

// Repeats every week at a local wall-clock time.
struct WeeklyTrigger {
    int weekday = 1;  // 1 = Sunday … 7 = Saturday
    int hour = 0;     // 0 … 23
    int minute = 0;   // 0 … 59
    bool operator==(const WeeklyTrigger&) const = default;
};

struct NotificationRequest {
    // Unit-name characters only (letters, digits, ".", "-", "_", ":"); a request with any other
    // identifier is dropped.
    std::string identifier;
    std::string title;
    std::string body;
    bool playsDefaultSound = false;
    // None: shown at once. Otherwise pending until removed, delivered at every match.
    std::optional<WeeklyTrigger> trigger;
    bool operator==(const NotificationRequest&) const = default;
};

// True when `identifier` is usable (see NotificationRequest::identifier).
bool isValidNotificationIdentifier(const std::string& identifier);

} // namespace orvane::platform::notify
