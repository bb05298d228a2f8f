#pragma once

// One setting of the desktop (an xfconf property, a GSettings key) that the program changes for a
// while and later puts back. Calls block: use them on a thread of their own, or in a tool.

#include "platform/dbus/SettingValue.h"

#include <optional>

namespace orvane::platform::dbus {

class DesktopSetting {
public:
    virtual ~DesktopSetting() = default;

    struct Reading {
        // The setting could be read; without a value it is unset, at the desktop's default.
        bool ok = false;
        std::optional<SettingValue> value;
    };
    virtual Reading read() = 0;
    // Writes `value`; none unsets it, back to the desktop's default. False when that failed.
    virtual bool write(const std::optional<SettingValue>& value) = 0;
};

} // namespace orvane::platform::dbus
