#pragma once

#include "platform/display/CairoFwd.h"
#include "platform/display/Geometry.h"
#include "platform/display/InputEvent.h"
#include "platform/observe/Signal.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orvane::platform::display {

// One row of the icon's menu, as a tray that draws menus itself shows it.
struct TrayMenuItem {
    std::string title{};  // empty for a separator
    bool isSeparator = false;
    bool enabled = true;
    bool checked = false;
    std::function<void()> action{};
    // Chosen by a click: an enabled row with an action.
    bool isChoosable() const { return !isSeparator && enabled && action != nullptr; }
};

struct StatusClick {
    PointerButton button = PointerButton::left;
    // The icon's frame in screen space when the click happened (place a popover under it).
    Rect iconFrame;
    // When its button went down, on the clock of PointerEvent::timestamp, where the host can tell:
    // the press on the icon itself, or for a click a panel reports, the press of the last click of
    // the button let go before the report reached the program.
    std::optional<std::uint64_t> pressedAt{};
};

// The program's icon in the desktop's status area (the system tray). Where no tray runs the icon
// waits, docks as soon as one appears, and the program stays reachable through its hot key.
class StatusItem {
public:
    virtual ~StatusItem() = default;

    // What the painter is given where the tray names no colour of its own: light for dark panels,
    // dark for light ones.
    static constexpr Color defaultForeground{0.93, 0.93, 0.93, 1};
    static constexpr Color lightPanelForeground{0.18, 0.18, 0.18, 1};

    // Draws the icon into a square of `size` points. `foreground` is the colour the tray wants
    // for monochrome ("template") icons.
    using Painter = std::function<void(cairo_t*, Size size, Color foreground)>;
    virtual void setPainter(Painter painter) = 0;
    // Redraws the icon (call after what the painter draws changed).
    virtual void refresh() = 0;
    // A symbolic icon (a one-colour "-symbolic" image in `themePath`, laid out as an icon theme)
    // that trays which load icons by name draw in their panel's own colour, in place of the
    // painter's pixels. An empty name: the painter's pixels only.
    virtual void setIconName(std::string name, std::string themePath) {
        iconName_ = std::move(name);
        iconThemePath_ = std::move(themePath);
    }
    const std::string& iconName() const { return iconName_; }
    const std::string& iconThemePath() const { return iconThemePath_; }
    // The label read to assistive technology and shown as the icon's name.
    virtual void setAccessibilityLabel(const std::string& label) = 0;
    virtual std::string accessibilityLabel() const = 0;

    virtual bool isDocked() const = 0;
    // The icon's frame in screen space while it is docked.
    virtual std::optional<Rect> frame() const = 0;

    // The icon's menu. Trays that draw menus themselves are given it and run the chosen item's
    // action (an item that is disabled or no longer in the menu does nothing); the others report a
    // right click, on which the program opens it as its own pop-up menu.
    virtual void setMenu(std::vector<TrayMenuItem> items) { menu_ = std::move(items); }
    const std::vector<TrayMenuItem>& menu() const { return menu_; }

    // Before a popup opens from the icon: a shell that shows an overview over every window (GNOME
    // Shell's Activities overview, up at login) leaves it, else the popup would open unseen behind
    // it. Nothing where no such shell runs.
    virtual void leaveShellOverview() {}

    // A click, reported when the button is released over the icon. Trays that know only
    // activation report a left click; a middle click (GNOME's secondary activation) comes as
    // the middle button.
    Signal<StatusClick> clicked;
    Signal<bool> dockedChanged;
    // A tray is about to show the menu it draws itself (the moment to bring its titles up to date).
    Signal<> menuWillOpen;

protected:
    std::vector<TrayMenuItem> menu_;
    std::string iconName_;
    std::string iconThemePath_;
};

} // namespace orvane::platform::display
