#pragma once

// Internal to the desktop hot key: its two ways, each used on the hot key's own thread.

#include "platform/dbus/SettingLoans.h"
#include "platform/display/GlobalHotKey.h"

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

typedef struct _GDBusConnection GDBusConnection;

namespace orvane::platform::dbus {
class GSettingsAccess;
}

namespace orvane::platform::system::detail {

// The combination as GTK writes it ("<Alt><Super>f") and as the portal's triggers name it
// ("ALT+LOGO+f"); empty for a key outside ASCII letters and digits.
std::string gtkAccelerator(display::HotKeyCombo combo);
std::string portalTrigger(display::HotKeyCombo combo);

// Whether a GTK accelerator text ("<Super><Alt>F", "<Mod4><Mod1>f") names `combo`.
bool acceleratorNames(std::string_view accelerator, display::HotKeyCombo combo);

// A session of the portal's GlobalShortcuts holding one shortcut.
class PortalShortcutSession {
public:
    explicit PortalShortcutSession(GDBusConnection* bus) : bus_(bus) {}
    ~PortalShortcutSession() { close(); }
    PortalShortcutSession(const PortalShortcutSession&) = delete;
    PortalShortcutSession& operator=(const PortalShortcutSession&) = delete;

    bool isOffered();
    // Opens the session with the shortcut and has it bound; `onActivated` runs on this thread at
    // each press. False when the portal refuses or does not answer.
    bool open(const std::string& id, const std::string& description, const std::string& trigger, std::function<void()> onActivated);
    void close();
    bool isOpen() const { return !session_.empty(); }

private:
    GDBusConnection* bus_;
    std::string session_;
    unsigned subscription_ = 0;
};

// A custom keybinding of GNOME's, lent.
class GnomeKeybinding {
public:
    GnomeKeybinding(dbus::GSettingsAccess& gsettings, std::filesystem::path memoryFile)
        : gsettings_(gsettings), memoryFile_(std::move(memoryFile)) {}

    // GNOME's keybinding settings are there.
    bool isOffered() const;
    enum class Outcome { lent, usersOwn, failed };
    // Adds a binding of `combo` running `command` named `name`, unless one of the user's bindings
    // (their custom ones, or the desktop's own) is on the same keys.
    Outcome lend(display::HotKeyCombo combo, const std::string& name, const std::string& command);
    // Takes the binding away again, leaving the user's own bindings as they are now. True when
    // nothing stays remembered.
    bool giveBack();
    bool hasLeftovers() const;

private:
    bool isUsersCombination(display::HotKeyCombo combo) const;

    dbus::GSettingsAccess& gsettings_;
    std::filesystem::path memoryFile_;
};

} // namespace orvane::platform::system::detail
