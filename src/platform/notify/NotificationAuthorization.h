#pragma once

namespace orvane::platform::notify {

// Whether the desktop lets us show notifications. The values 0 … 4 are stable: callers that keep
// their own enumeration map them in this order.
enum class NotificationAuthorizationStatus {
    notDetermined = 0,
    denied = 1,
    authorized = 2,
    provisional = 3,
    ephemeral = 4,
};

// What a permission request asks for.
struct AuthorizationOptions {
    bool alert = true;
    bool sound = false;
    bool operator==(const AuthorizationOptions&) const = default;
};

} // namespace orvane::platform::notify
