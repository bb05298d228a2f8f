#pragma once

// One setting of the desktop (an xfconf property, a GSettings key) that the program changes for a
// while and later puts back. Calls block: use them on a thread of their own, or in a tool.

#include "platform/dbus/SettingValue.h"

#include <functional>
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

    // What the setting is to hold, worked out from what it holds now (none: unset); not ok: leave it.
    using Next = std::function<Reading(const std::optional<SettingValue>& now)>;
    // Writes what `next` makes of a reading taken just before the write, not of an older one: a
    // setting that others change too (a list the user adds to) would otherwise lose their change
    // made in between. Desktop stores have no compare-and-set, so the reading is taken twice and
    // must agree, and the setting is read again after the write: where it holds something else by
    // then, another program wrote over ours, and the value is worked out and written again. False
    // when it cannot be read or written, `next` refuses, or it keeps changing under us.
    bool change(const Next& next);
};

} // namespace orvane::platform::dbus
