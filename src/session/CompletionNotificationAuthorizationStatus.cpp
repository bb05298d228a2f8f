#include "session/CompletionNotificationAuthorizationStatus.h"

namespace orvane {

CompletionNotificationAuthorizationStatus completionNotificationAuthorizationStatus(std::int64_t systemValue) {
    using S = CompletionNotificationAuthorizationStatus;
    switch (systemValue) {
    case 0: return S::notDetermined;
    case 1: return S::denied;
    case 2: return S::authorized;
    case 3: return S::provisional;
    case 4: return S::ephemeral;
    default: return S::unknown;
    }
}

bool allowsCompletionNotifications(CompletionNotificationAuthorizationStatus status) {
    using S = CompletionNotificationAuthorizationStatus;
    return status == S::authorized || status == S::provisional || status == S::ephemeral;
}

} // namespace orvane
