#pragma once

// The desktop's own backdrop, for desktops where another program draws the desktop (its icons,
// its menu) in a desktop window that would hide the program's own desktop window or be hidden by
// it. Pictures the program draws are written as PNG files into its cache folder and handed to the
// desktop through the desktop's own setting:
// - xfdesktop (Xfce): its xfconf keys, per monitor and workspace (last-image, image-style);
// - caja (MATE): org.mate.background picture-filename, one picture over all monitors (spanned);
// - GNOME: org.gnome.desktop.background picture-uri and picture-uri-dark, spanned;
// - Plasma (KDE): each desktop containment's wallpaper, through the shell's scripting interface;
// - elsewhere, the desktop portal's Wallpaper interface where a backend offers it.
// What the user had is written to a file before the first change (a crash cannot lose it) and put
// back when asked, by this run or the next one; a backdrop the user picks meanwhile stays theirs.
// The portal cannot tell what it replaces: there nothing can be put back.
//
// Every request runs in turn on a thread of its own (the desktop's settings answer over the bus,
// and a large PNG takes a while to write); the answers come back on the run loop.

#include "platform/dbus/GSettingsAccess.h"
#include "platform/display/Screen.h"
#include "platform/runloop/RunLoop.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::platform::dbus {
class GioThread;
}

namespace orvane::platform::system {

// One monitor's picture: premultiplied ARGB32 pixels, row after row.
struct BackdropImage {
    display::Screen screen;
    int pixelWidth = 0;
    int pixelHeight = 0;
    std::shared_ptr<const std::vector<std::uint32_t>> pixels;
};

class DesktopBackdrop {
public:
    enum class Kind { xfdesktop, mate, gnome, plasma, portal };

    // Which desktop's setting shows a backdrop where these other programs' desktop windows are up,
    // with XDG_CURRENT_DESKTOP `currentDesktop`. None where nothing opaque draws over the desktop
    // (no desktop window, or only see-through ones such as GNOME's icons): there a desktop window
    // of the program's own shows below them.
    static std::optional<Kind> kindFor(const std::vector<display::DesktopWindow>& others, std::string_view currentDesktop);

    // What the program meets on the desktop, beyond the other programs' X11 desktop windows.
    struct Surroundings {
        std::vector<display::DesktopWindow> others{};
        std::string currentDesktop{};
        // Plasma's shell is on the session bus: on Wayland it draws the desktop as a Wayland
        // program, out of sight of the X server.
        bool plasmaShellRuns = false;
        // The window manager keeps the program's desktop windows below the others (see
        // DisplayHost::takesDesktopWindows).
        bool takesDesktopWindows = true;
    };
    // As above, and: Plasma named by the session or seen on the bus gets its backdrop, and where
    // the window manager does not take desktop windows the portal's backdrop is the only way.
    static std::optional<Kind> kindFor(const Surroundings& surroundings);

    struct Options {
        // Empty: the session bus.
        std::string sessionBusAddress;
        // Where the pictures are written. Empty: the program's cache folder, "Backdrop" in it.
        std::filesystem::path imageFolder;
        // What the user had. Empty: SavedDesktopSettings/Backdrop.json in the config folder.
        std::filesystem::path memoryFile;
        dbus::GSettingsAccess::Options gsettings;
        // Null: the main run loop.
        RunLoop* loop = nullptr;
    };

    // The default memory file's name, in the saved desktop settings' folder.
    static constexpr const char* memoryFileName = "Backdrop.json";

    DesktopBackdrop();
    explicit DesktopBackdrop(Options options);
    // Finishes what was asked (a putting back included) before it returns.
    ~DesktopBackdrop();
    DesktopBackdrop(const DesktopBackdrop&) = delete;
    DesktopBackdrop& operator=(const DesktopBackdrop&) = delete;

    enum class Outcome {
        shown,
        // The user picked a backdrop of their own since the last one shown: nothing was changed,
        // and everything else borrowed was put back.
        usersOwnChoice,
        // The desktop of that kind does not answer (or has no such setting).
        unavailable,
        failed,
    };
    // Shows each image on its monitor through `kind`'s setting (`screens`: every monitor, for a
    // picture over all of them; those without an image stay dark).
    void show(Kind kind, std::vector<BackdropImage> images, std::vector<display::Screen> screens,
              std::function<void(Outcome)> done);
    // Whether the user picked a backdrop of their own since the last one shown (then everything
    // borrowed is put back, their pick staying).
    void checkUsersChoice(std::function<void(bool)> done);
    // Puts back every backdrop setting remembered, by this run or one that ended without doing so.
    void putBack(std::function<void()> done = nullptr);
    // Blocks until everything asked before is done or `seconds` have passed; true when done.
    bool waitUntilDone(double seconds);
    // Calls `onChange` with whether Plasma's shell is on the session bus: once when known, then at
    // each change, until the backdrop goes.
    void watchPlasmaShell(std::function<void(bool runs)> onChange);

    // An output as the Wayland compositor shows it: its frame in the compositor's logical pixels
    // (top left at the origin of the arrangement, y down) and the scale it draws it at.
    struct OutputScale {
        display::Rect frame;
        double scale = 1;
    };
    // The outputs' scales as KWin gives them; none where it does not answer. Through XWayland the
    // program sees the outputs at 1x in logical pixels, while Plasma's shell shows a wallpaper at
    // each output's own device pixels.
    void askOutputScales(std::function<void(std::vector<OutputScale>)> done);

    const std::filesystem::path& imageFolder() const;
    // Called on the run loop each time the remembered backdrop was looked at (showing, giving back),
    // with a sentence for each saved setting that cannot be used (see SettingLoans: kept aside, and
    // the settings it covers left as they are until the user removes it); empty when all can.
    void setOnUnusableLoans(std::function<void(std::vector<std::string> sentences)> report);

    struct Worker;

private:
    void run(std::function<void(Worker&)> task);

    std::shared_ptr<Worker> worker_;
    std::unique_ptr<dbus::GioThread> thread_;
};

} // namespace orvane::platform::system
