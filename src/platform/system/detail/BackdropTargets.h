#pragma once

// Internal to the desktop backdrop: the desktops whose setting shows a backdrop. Everything here
// runs on the backdrop's own thread, with its GLib context as the thread's default.

#include "platform/dbus/DesktopSetting.h"
#include "platform/dbus/SettingValue.h"
#include "platform/display/Screen.h"

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

typedef struct _GDBusConnection GDBusConnection;

namespace orvane::platform::dbus {
class GSettingsAccess;
class XfconfClient;
} // namespace orvane::platform::dbus

namespace orvane::platform::system::detail {

// The pictures written for one showing: one per monitor (by display number), or one over all.
struct BackdropFiles {
    std::map<std::uint32_t, std::filesystem::path> perMonitor;
    std::filesystem::path whole;
};

class BackdropTarget {
public:
    virtual ~BackdropTarget() = default;
    virtual bool isAvailable() = 0;
    // One picture over every monitor, rather than one for each.
    virtual bool spansMonitors() const = 0;

    // A setting to change and the value that shows the pictures, in the order they are changed.
    struct Change {
        std::string key;
        dbus::SettingValue value;
    };
    // Empty when the desktop cannot be asked where to put them.
    virtual std::optional<std::vector<Change>> changesFor(const BackdropFiles& files,
                                                          const std::vector<display::Screen>& screens) = 0;
    // A setting under a key of this desktop's own kind (Plasma's), else null.
    virtual std::unique_ptr<dbus::DesktopSetting> setting(const std::string&) { return nullptr; }
    // For a desktop whose setting cannot be read, which is shown without borrowing: whether it
    // took the pictures. No value: shown through the settings above.
    virtual std::optional<bool> showWithoutBorrowing(const BackdropFiles&) { return std::nullopt; }
};

// A file as a URI ("file:///…"), or the path itself where it cannot be one.
std::string fileURI(const std::filesystem::path& path);
// The path a "file:" URI or a plain absolute path names, else none.
std::optional<std::filesystem::path> pathOf(const std::string& text);

std::unique_ptr<BackdropTarget> makeXfdesktopTarget(dbus::XfconfClient& xfconf);
std::unique_ptr<BackdropTarget> makeMateTarget(dbus::GSettingsAccess& gsettings);
std::unique_ptr<BackdropTarget> makeGnomeTarget(dbus::GSettingsAccess& gsettings);
std::unique_ptr<BackdropTarget> makePlasmaTarget(GDBusConnection* bus);
std::unique_ptr<BackdropTarget> makePortalTarget(GDBusConnection* bus);
// Runs a script in Plasma's shell (org.kde.PlasmaShell evaluateScript): what it printed, or none
// when the shell refused or did not answer.
std::optional<std::string> evaluatePlasmaScript(GDBusConnection* bus, const std::string& script);

// Each output's frame and scale from KWin's own account of itself (org.kde.KWin
// supportInformation); none where KWin does not answer.
struct KWinOutput {
    display::Rect frame;  // logical pixels, y down
    double scale = 1;
};
std::vector<KWinOutput> kwinOutputs(GDBusConnection* bus);

// The key prefix of Plasma's settings, and the value a key of ours holds while the forest shows,
// where that value is fixed (a style, a wallpaper plugin) rather than a picture of ours.
inline constexpr char plasmaKeyPrefix[] = "plasma:";
std::optional<dbus::SettingValue> fixedValueFor(const std::string& key);

} // namespace orvane::platform::system::detail
