#pragma once

// A key combination the desktop itself delivers, whichever program has the keyboard. In a Wayland
// session the program draws through XWayland, whose X server sees keys only while one of the
// program's own windows has the keyboard, so a grab on it does not reach past them. Two ways:
// - the desktop portal's GlobalShortcuts (Plasma), which tells the program of each press;
// - GNOME's own custom keybindings (org.gnome.settings-daemon.plugins.media-keys), which run a
//   command on each press: the command starts the program again, and that start hands the
//   request to the running copy (SingleInstanceLock::handOver). The binding is lent as the
//   desktop's other settings are: kept in a file before it is written, given back at the end, and
//   given back by the next start after a crash. A binding of the user's on the same keys is left
//   as it is, and then the program takes none.
//
// The desktop answers over the bus; every request runs in turn on a thread of its own, and the
// answers and presses come back on the run loop.

#include "platform/dbus/GSettingsAccess.h"
#include "platform/display/GlobalHotKey.h"
#include "platform/runloop/RunLoop.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvane::platform::dbus {
class GioThread;
}

namespace orvane::platform::system {

class DesktopHotKey {
public:
    enum class Way { portal, gnomeKeybinding };

    struct Options {
        // Empty: the session bus.
        std::string sessionBusAddress{};
        dbus::GSettingsAccess::Options gsettings{};
        // What the keybinding settings held. Empty: SavedDesktopSettings/HotKey.json in the config folder.
        std::filesystem::path memoryFile{};
        // The session's XDG_CURRENT_DESKTOP: GNOME's keybindings are used only where it names GNOME.
        std::string currentDesktop{};
        // What the shortcut is called in the desktop's keyboard settings.
        std::string name{};
        // The portal's identifier of the shortcut.
        std::string shortcutID{};
        // The program and its arguments that a GNOME keybinding runs.
        std::vector<std::string> command{};
        // Null: the main run loop.
        RunLoop* loop = nullptr;
    };

    // `action` runs on the run loop once per press the portal reports (a keybinding's presses
    // arrive as the command's requests instead).
    DesktopHotKey(display::HotKeyCombo combo, Options options, std::function<void()> action);
    // The default memory file's name, in the saved desktop settings' folder.
    static constexpr const char* memoryFileName = "HotKey.json";
    // The memory file the options name, or the default one.
    static std::filesystem::path memoryFile(const Options& options);
    // Gives back what was lent before it returns (within a few seconds).
    ~DesktopHotKey();
    DesktopHotKey(const DesktopHotKey&) = delete;
    DesktopHotKey& operator=(const DesktopHotKey&) = delete;

    // Asks the desktop for the combination, through the portal where it offers global shortcuts,
    // else through a GNOME keybinding; gives back first what an earlier run left lent. `done`
    // gets the way that holds it now, or none (no such desktop, the user's own binding on the
    // keys, a refusal). On GNOME the keybinding is lent before the portal is asked (its answer is
    // slow to come) and goes back where the portal takes the shortcut.
    void registerHotKey(std::function<void(std::optional<Way>)> done);
    // Lets go of it: the portal's session ends, the keybinding goes back to what the user had.
    // Harmless when nothing is held.
    void unregister(std::function<void()> done = nullptr);
    // Gives back a keybinding that a run which ended without doing so left lent.
    void putBackLeftovers(std::function<void()> done = nullptr);
    // Calls `onChange` on the run loop each time the portal, Plasma's portal backend or its global
    // shortcuts service comes onto the bus after the last registerHotKey looked (it was not there
    // yet: the program started first at login) or comes back with a new owner (it restarted, and
    // a portal session went with it): asking again may then get the shortcut.
    void watchDesktop(std::function<void()> onChange);
    // Whether a run left a keybinding lent under these options' memory file.
    static bool hasLeftovers(const Options& options);
    // Called on the run loop after each look at what the keybinding settings held (taking the key,
    // letting it go, giving back leftovers), with a sentence for each saved setting that cannot be
    // used (see SettingLoans: kept aside; ORVANE's binding then stays in the user's list until
    // they remove it and that file); empty when all can.
    void setOnUnusableLoans(std::function<void(std::vector<std::string> sentences)> report);
    // Blocks until everything asked before is done or `seconds` have passed; true when done.
    bool waitUntilDone(double seconds);

    struct Worker;

private:
    void run(std::function<void(Worker&)> task);

    std::shared_ptr<Worker> worker_;
    std::unique_ptr<dbus::GioThread> thread_;
};

} // namespace orvane::platform::system
