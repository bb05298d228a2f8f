#pragma once

#include "platform/display/StatusItem.h"
#include "platform/observe/Signal.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvane::platform {
class RunLoop;
}

namespace orvane::platform::display {

// The tray icon as the StatusNotifierItem protocol has it, for the desktops whose panels draw
// their icons themselves (KDE, GNOME with its AppIndicator extension, most Wayland-era panels).
// The item claims "org.kde.StatusNotifierItem-<pid>-<n>", exports itself at /StatusNotifierItem
// and its menu (com.canonical.dbusmenu) at /MenuBar, and registers with the
// "org.kde.StatusNotifierWatcher" (by that name, or by its path where GNOME Shell is the
// watcher), again whenever a watcher comes back. The icon goes out as
// pixmaps drawn by the painter. D-Bus runs on a thread of its own; everything the item reports
// reaches the main run loop.
class StatusNotifierItem final : public StatusItem {
public:
    // A system tray as Plasma's shell lays it out in one of its panels, in the shell's own pixels
    // (y down): the screen the panel stands on, the edge of it the panel runs along ("top",
    // "bottom", "left" or "right"), the panel's thickness, and the tray's frame inside the panel.
    // The shell draws every item in each of its trays, so each one holds the icon.
    struct ShellTray {
        Rect screen;
        std::string edge;
        double thickness = 0;
        Rect inPanel;
        friend bool operator==(const ShellTray&, const ShellTray&) = default;
    };
    // The trays the shell's layout script printed, a line each; lines it could not have printed
    // are left out.
    static std::vector<ShellTray> parseShellTrays(const std::string& printed);

    struct Options {
        // Empty: the session bus. Tests point it at a private bus.
        std::string busAddress{};
        // Where the pointer is (screen space) when a panel reports a click at 0, 0: panels tell
        // no icon geometry, and several send no point for the click.
        std::function<Point()> pointerLocation{};
        // The item's Id property.
        std::string id = "orvane";
        // Screen space from the point a panel sends with a click (the root window's pixels).
        // Absent: taken as it comes.
        std::function<Point(Point)> pointFromPanel{};
        // The pointer is known wherever it is (X11, not XWayland, where it is known only over the
        // program's windows): a point a panel sends far from it cannot be the icon's, and the
        // pointer as the click left it is taken instead (mate-panel sends one by the screen's
        // top left corner wherever its icon is).
        bool pointerKnownEverywhere = false;
        // Screen space for a tray the desktop's shell says it laid out in one of its panels, from
        // the panel's window as the display shows it. Absent, or nothing: where the tray stands is
        // not known.
        std::function<std::optional<Rect>(const ShellTray&)> trayFrame{};
        // The press of the click of `button` a panel reports (on the clock of
        // PointerEvent::timestamp): that of the last click let go before the report reached the
        // program, at `reportedAt` (the run loop clock's monotonic seconds). Absent, or nothing:
        // not known.
        std::function<std::optional<std::uint64_t>(PointerButton, double reportedAt)> pressOfClick{};
    };

    // Whether a watcher's host shows the item. A watcher may show it before it answers the
    // registration, so while one is asked the item may be showing.
    enum class Registration {
        pending,     // not known yet: no watcher heard of yet, or one is asked for the item
        registered,  // a watcher took the item, and a host shows the watcher's items
        unavailable, // no bus, no watcher, or one that refused the item, dropped it for good or has no host
    };

    StatusNotifierItem(RunLoop& loop, Options options);
    ~StatusNotifierItem() override;
    StatusNotifierItem(const StatusNotifierItem&) = delete;
    StatusNotifierItem& operator=(const StatusNotifierItem&) = delete;

    void setPainter(Painter painter) override;
    void refresh() override;
    void setIconName(std::string name, std::string themePath) override;
    void setAccessibilityLabel(const std::string& label) override;
    std::string accessibilityLabel() const override { return label_; }
    // Docked while a watcher's host shows it.
    bool isDocked() const override { return registration_ == Registration::registered; }
    // Panels do not tell where they draw the icon; Plasma's shell tells where it laid out its
    // trays, and the icon stands in each of them. The first tray there is (the primary screen's
    // first), or the point of the last click where it fell inside a tray; none where no shell
    // tells. Each call asks the shell again, for the calls after it: trays grow and shrink as
    // icons come and go, and panels move.
    std::optional<Rect> frame() const override;
    void setMenu(std::vector<TrayMenuItem> items) override;
    // Through org.gnome.Shell's OverviewActive on the item's bus, where GNOME Shell is there.
    void leaveShellOverview() override;
    // The desktop's theme changed (`dark`: whether it is dark; none: it names none). Panels that
    // draw a symbolic icon by name do not all draw it again in the new colours by themselves: the
    // icon is announced anew, its pixmaps drawn light for a dark theme and dark for a light one.
    void desktopThemeChanged(std::optional<bool> dark);
    // The colour the panel's tray names for its icons, where it names one (`none`: it names none):
    // it comes before the theme's guess of the panel's colour.
    void panelForegroundChanged(std::optional<Color> foreground);
    // The name panels get for `name`: on a dark panel its light twin ("x-symbolic" becomes
    // "x-light-symbolic") where the theme folder holds one. Most panels draw a symbolic icon in
    // their own colour whichever file it is; some (MATE's) draw it exactly as the file has it.
    static std::string nameForPanel(const std::string& name, const std::string& themePath, Color panelForeground);

    // The bus name the item owns ("org.kde.StatusNotifierItem-<pid>-<n>").
    const std::string& serviceName() const { return serviceName_; }
    Registration registration() const { return registration_; }
    Signal<Registration> registrationChanged;

    // The icon sizes sent to panels, in pixels.
    static constexpr int pixmapSizes[] = {16, 22, 24, 32, 48};

    struct Impl;

private:
    void setRegistration(Registration registration);
    // Draws the pixmaps and tells panels of them when they changed, or `always`.
    void announceIcon(bool always);
    // Gives panels the name that suits their colour, when it changed.
    void announceName();
    void menuEvent(int id, const std::string& event);
    void activated(PointerButton button, Point panelPoint, double reportedAt);
    void askShellForTrays() const;

    RunLoop& loop_;
    Options options_;
    std::string serviceName_;
    int serviceNumber_ = 0;
    Painter painter_;
    // Where the tray names its colour; else the theme's guess.
    std::optional<Color> panelForeground_;
    Color themeForeground_ = defaultForeground;
    std::string label_;
    Registration registration_ = Registration::pending;
    // The menu's items by the ids the exported layout gave them. Ids are never reused, so a click
    // on an item of an older layout finds nothing.
    std::vector<int> menuIDs_;
    int nextMenuID_ = 1;
    std::uint32_t menuRevision_ = 0;
    // Where the last click was reported, in screen space.
    std::optional<Rect> lastClick_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::shared_ptr<Impl> impl_;
};

} // namespace orvane::platform::display
