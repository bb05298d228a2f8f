#include "platform/dbus/DesktopSetting.h"

namespace orvane::platform::dbus {

bool DesktopSetting::change(const Next& next) {
    // Enough for a person's own tool writing at the same moment; a store that changes on every
    // try is something else, and is left to itself.
    constexpr int attempts = 8;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        Reading now = read();
        if (!now.ok) return false;
        Reading wanted = next(now.value);
        if (!wanted.ok) return false;
        if (wanted.value == now.value) return true;
        Reading again = read();
        if (!again.ok) return false;
        if (again.value != now.value) continue;
        if (!write(wanted.value)) return false;
        Reading after = read();
        if (!after.ok) return false;
        if (after.value == wanted.value) return true;
    }
    return false;
}

} // namespace orvane::platform::dbus
