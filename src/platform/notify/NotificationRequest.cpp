#include "platform/notify/NotificationRequest.h"

#include "platform/foundation/Paths.h"

#include <glib.h>

#include <system_error>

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

std::string notificationIcon() {
    std::error_code error;
    auto file = paths::resource("icons/hicolor/128x128/apps/orvane.png");
    if (file.is_absolute() && std::filesystem::is_regular_file(file, error)) {
        if (gchar* uri = g_filename_to_uri(file.c_str(), nullptr, nullptr)) {
            std::string out = uri;
            g_free(uri);
            return out;
        }
    }
    return notifyingDesktopEntry;
}

} // namespace orvane::platform::notify
