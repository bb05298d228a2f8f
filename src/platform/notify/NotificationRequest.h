#pragma once

#include <optional>
#include <string>

namespace orvane::platform::notify {

// The application a notification comes from, as the desktop shows it beside the notification.
inline constexpr char notifyingApplicationName[] = "ORVANE";
// The launcher (orvane.desktop) that names the program to the desktop, which groups and themes
// its notifications by it.
inline constexpr char notifyingDesktopEntry[] = "orvane";
// The hint that carries a request's identifier to the notification server.
inline constexpr char identifierHint[] = "x-orvane-identifier";
// The icon a notification shows: the program's own from the resource folder as a file address,
// else its name in the desktop's icon theme (where an installed program's icon is found).
std::string notificationIcon();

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
