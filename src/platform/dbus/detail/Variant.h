#pragma once

// Internal to the D-Bus and settings code: between our setting values and GLib's variants. Only
// .cpp files include it.

#include "platform/dbus/SettingValue.h"

#include <glib.h>

#include <optional>

namespace orvane::platform::dbus {

struct SettingValueAccess {
    // The value's text, with its type: it parses back to exactly `value`.
    static SettingValue fromVariant(GVariant* value);
    // A new variant (a full reference, not floating), or null for text that no longer parses.
    static GVariant* toVariant(const SettingValue& value);
};

} // namespace orvane::platform::dbus
