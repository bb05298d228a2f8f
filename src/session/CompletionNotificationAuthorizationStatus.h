#pragma once

#include <cstdint>

namespace orvane {

// Whether the user lets the program show notifications.
enum class CompletionNotificationAuthorizationStatus { notDetermined, denied, authorized, provisional, ephemeral, unknown };

// The system's status values 0…4 in the order above; anything else is `unknown`.
CompletionNotificationAuthorizationStatus completionNotificationAuthorizationStatus(std::int64_t systemValue);

// The statuses under which a notification is shown.
bool allowsCompletionNotifications(CompletionNotificationAuthorizationStatus status);

} // namespace orvane
