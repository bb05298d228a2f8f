#pragma once

// The program's main menu as data: "ORVANE", "Focus" and "Edit" with their items, actions, key
// equivalents and targets. A Linux desktop gives a program no menu bar of its own, so the menu
// is drawn across the top of the windows during which the program is a regular application, and
// its key equivalents work in every window of the program.

#include "platform/display/InputEvent.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvane {

enum class MenuAction {
    orderFrontStandardAboutPanel,
    showWhatsNew,
    openSettings,
    checkForUpdates,
    toggleDiagnostics,
    exportDiagnostics,
    terminate,
    showQuickFocus,
    startFocusCommand,
    togglePauseCommand,
    cancelSessionCommand,
    openDashboard,
    toggleFennolux,
    openProjectFolderCommand,
    undo,
    redo,
    cut,
    copy,
    paste,
    selectAll,
};

enum class MenuTarget { none, delegate, firstResponder };

// Key-equivalent modifier flags as the menu is written. Here Command is Ctrl, Option is Alt, and
// Option with Command is Ctrl+Shift: desktops keep Ctrl+Alt+letter for themselves (Ctrl+Alt+T opens
// a terminal), so those keys would never reach a window.
namespace menuModifiers {
inline constexpr std::uint32_t shift = 1u << 17;
inline constexpr std::uint32_t option = 1u << 19;
inline constexpr std::uint32_t command = 1u << 20;
} // namespace menuModifiers

struct MainMenu;

struct MainMenuItem {
    std::string title;
    std::optional<MenuAction> action{};
    std::string keyEquivalent{};  // "\r" is Return
    std::uint32_t modifiers = 0;
    MenuTarget target = MenuTarget::none;
    bool isSeparator = false;
    std::shared_ptr<MainMenu> submenu{};
    // Set by validation.
    bool enabled = true;
    bool checked = false;

    static MainMenuItem separator();
    // The keys that press this item here, with its key equivalent's modifiers mapped as above.
    platform::display::Modifiers keyModifiers() const;
    // Whether a key press is this item's key equivalent.
    bool matches(const platform::display::KeyEvent& event) const;
    // The key equivalent as a menu shows it at the item's right ("Ctrl+Shift+T", "Ctrl+Enter");
    // empty without one.
    std::string shortcutText() const;
};

struct MainMenu {
    std::string title;
    std::vector<MainMenuItem> items;
};

// A new main menu: three untitled items whose submenus are "ORVANE", "Focus" and "Edit".
MainMenu makeMainMenu();

// Whether `menu` is this program's: the titles of its items' submenus, in order, are exactly
// "ORVANE", "Focus", "Edit".
bool isOwnMainMenu(const MainMenu* menu);

// The item a key press stands for, searched through every submenu; none when no item has it.
MainMenuItem* itemForKey(MainMenu& menu, const platform::display::KeyEvent& event);

} // namespace orvane
