#include "platform/notify/NotificationRequest.h"

namespace orvane::platform::notify {

bool isValidNotificationIdentifier(const std::string& identifier) {
    // Identifiers become file and unit names and systemctl arguments: no path separators, nothing
    // that could read as an option, and short enough for a file name.
    if (identifier.empty() || identifier.size() > 200) return false;
    if (identifier.front() == '.' || identifier.front() == '-') return false;
    for (char c : identifier) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                  c == '-' || c == '_' || c == ':';
        if (!ok) return false;
    }
    return true;
}

} // namespace orvane::platform::notify
