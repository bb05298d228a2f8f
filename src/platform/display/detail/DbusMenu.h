#pragma once

// Internal to the StatusNotifierItem backend: the tray menu exported as com.canonical.dbusmenu, a
// flat menu under the root item 0. Everything here runs on the D-Bus thread.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

typedef struct _GVariant GVariant;
typedef struct _GDBusMethodInvocation GDBusMethodInvocation;

namespace orvane::platform::display::detail {

struct DbusMenuEntry {
    int id = 0;
    bool isSeparator = false;
    std::string label;
    bool enabled = true;
    bool checked = false;
    bool operator==(const DbusMenuEntry&) const = default;
};

struct DbusMenuLayout {
    std::uint32_t revision = 0;
    std::vector<DbusMenuEntry> entries;
};

extern const char dbusMenuInterfaceXML[];
inline constexpr char dbusMenuPath[] = "/MenuBar";
inline constexpr char dbusMenuInterface[] = "com.canonical.dbusmenu";

// Answers a method call of the interface. Events on items ("clicked" on an entry, "opened" on the
// root) go to `onEvent` with the item's id; the program decides what they do.
void answerDbusMenuCall(const DbusMenuLayout& layout, const std::string& method, GVariant* parameters,
                        GDBusMethodInvocation* invocation, const std::function<void(int, const std::string&)>& onEvent);
// A property of the menu object itself (Version, TextDirection, Status, IconThemePath).
GVariant* dbusMenuProperty(const std::string& name);

} // namespace orvane::platform::display::detail
