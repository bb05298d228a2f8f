/*
 * Builds the menu tree and answers questions about it: which item a key press stands for, how a
 * shortcut reads, and whether a tree is this program's. The written modifier flags become real
 * keys in keyModifiers() alone; matches() and shortcutText() both go through it, so the modifiers
 * shown are the ones that work. itemForKey() walks the tree and leaves the test of each leaf to
 * matches().
 */
#include "app/MainMenu.h"

#include <cctype>

namespace orvane {

namespace display = platform::display;

namespace {

MainMenuItem item(std::string title, MenuAction action, std::string key, std::uint32_t modifiers, MenuTarget target) {
    MainMenuItem made;
    made.title = std::move(title);
    made.action = action;
    made.keyEquivalent = std::move(key);
    made.modifiers = modifiers;
    made.target = target;
    return made;
}

MainMenuItem holding(std::string title, MainMenu submenu) {
    MainMenuItem made;
    made.title = std::move(title);
    // The submenu is held by shared pointer, so a copy of the item shares it: a change made to the
    // submenu's items through one copy shows in the other.
    made.submenu = std::make_shared<MainMenu>(std::move(submenu));
    return made;
}

// The title stays on the submenu itself, which is where isOwnMainMenu() reads it.
MainMenuItem untitledHolding(MainMenu submenu) { return holding("", std::move(submenu)); }

} // namespace

MainMenuItem MainMenuItem::separator() {
    MainMenuItem made;
    made.isSeparator = true;
    return made;
}

display::Modifiers MainMenuItem::keyModifiers() const {
    using menuModifiers::command, menuModifiers::option, menuModifiers::shift;
    bool withCommand = (modifiers & command) != 0, withOption = (modifiers & option) != 0;
    display::Modifiers out;
    if (withCommand) out = out | display::Modifier::control;
    // Option with Command already yields Shift, so "t" with command | option becomes Ctrl+Shift+T.
    // Adding the shift flag to that pair changes nothing, so two items differing only in it would
    // answer to the same keys.
    if ((modifiers & shift) != 0 || (withOption && withCommand)) out = out | display::Modifier::shift;
    if (withOption && !withCommand) out = out | display::Modifier::alt;
    return out;
}

bool MainMenuItem::matches(const display::KeyEvent& event) const {
    // Items that hold a submenu carry no action, so they drop out here, as do key releases.
    if (isSeparator || !action || keyEquivalent.empty() || event.kind != display::KeyEvent::Kind::press) return false;
    auto m = event.modifiers.withoutLocks();
    auto wanted = keyModifiers();
    // Each of the four must agree both ways. Ctrl+Shift+Z therefore does not count as Undo
    // (Ctrl+Z), although both use the key "z".
    for (auto modifier : {display::Modifier::control, display::Modifier::alt, display::Modifier::super, display::Modifier::shift})
        if (m.has(modifier) != wanted.has(modifier)) return false;
    if (keyEquivalent == "\r") return event.keysym == display::keys::returnKey || event.keysym == display::keys::keypadEnter;
    // Only one byte is compared below, so a longer key equivalent, such as a character outside
    // ASCII in UTF-8, never matches.
    if (keyEquivalent.size() != 1) return false;
    // With Shift held the keyboard layout gives the shifted keysym ("Z" for "z").
    std::uint32_t sym = event.keysym < 0x80 ? static_cast<std::uint32_t>(std::tolower(static_cast<int>(event.keysym))) : event.keysym;
    // The pressed key has been lowered ("Z", 0x5A, to "z", 0x7A) but the item's has not, so
    // letters in key equivalents must be written in lower case.
    return sym == static_cast<unsigned char>(keyEquivalent[0]);
}

std::string MainMenuItem::shortcutText() const {
    if (isSeparator || keyEquivalent.empty()) return "";
    auto m = keyModifiers();
    std::string text;
    if (m.has(display::Modifier::control)) text += "Ctrl+";
    if (m.has(display::Modifier::alt)) text += "Alt+";
    if (m.has(display::Modifier::shift)) text += "Shift+";
    if (keyEquivalent == "\r") return text + "Enter";
    // Upper-casing is for display only: Redo, "z" with command | shift, reads "Ctrl+Shift+Z",
    // while "," and "." stay as they are.
    for (char c : keyEquivalent) text += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

MainMenu makeMainMenu() {
    using menuModifiers::command, menuModifiers::option, menuModifiers::shift;
    const auto delegate = MenuTarget::delegate;
    const auto responder = MenuTarget::firstResponder;

    MainMenu diagnostics{"Diagnostics",
                         {item("Record Local Diagnostics", MenuAction::toggleDiagnostics, "", 0, delegate),
                          item("Export Diagnostics…", MenuAction::exportDiagnostics, "", 0, delegate)}};
    // About carries the command flag but no key; the flag has no effect, because an empty key
    // equivalent neither matches nor shows a shortcut.
    MainMenu app{"ORVANE",
                 {item("About ORVANE", MenuAction::orderFrontStandardAboutPanel, "", command, responder),
                  item("What's New…", MenuAction::showWhatsNew, "", 0, delegate),
                  item("Settings…", MenuAction::openSettings, ",", command, delegate),
                  item("Check for Updates…", MenuAction::checkForUpdates, "", 0, delegate),
                  holding("Diagnostics", std::move(diagnostics)),
                  MainMenuItem::separator(),
                  item("Quit ORVANE", MenuAction::terminate, "q", command, responder)}};
    MainMenu focus{"Focus",
                   {item("Quick Focus…", MenuAction::showQuickFocus, "f", command | option, delegate),
                    MainMenuItem::separator(),
                    item("Start Focus", MenuAction::startFocusCommand, "\r", command, delegate),
                    item("Pause Focus", MenuAction::togglePauseCommand, "p", command, delegate),
                    item("Cancel Session", MenuAction::cancelSessionCommand, ".", command, delegate),
                    MainMenuItem::separator(),
                    item("Open Dashboard", MenuAction::openDashboard, "1", command, delegate),
                    item("Toggle Pibbet", MenuAction::toggleFennolux, "t", command | option, delegate),
                    item("Open Project Folder", MenuAction::openProjectFolderCommand, "o", command | option, delegate)}};
    // Undo and Redo share "z" and are told apart by Shift alone.
    MainMenu edit{"Edit",
                  {item("Undo", MenuAction::undo, "z", command, responder),
                   item("Redo", MenuAction::redo, "z", command | shift, responder),
                   MainMenuItem::separator(),
                   item("Cut", MenuAction::cut, "x", command, responder),
                   item("Copy", MenuAction::copy, "c", command, responder),
                   item("Paste", MenuAction::paste, "v", command, responder),
                   item("Select All", MenuAction::selectAll, "a", command, responder)}};
    // The order and the titles of these three submenus must stay in step with the list in
    // isOwnMainMenu().
    return MainMenu{"", {untitledHolding(std::move(app)), untitledHolding(std::move(focus)), untitledHolding(std::move(edit))}};
}

bool isOwnMainMenu(const MainMenu* menu) {
    if (!menu) return false;
    std::vector<std::string> titles;
    // Items without a submenu are passed over, so an extra plain item at the top level does not
    // change the answer.
    for (const auto& i : menu->items)
        if (i.submenu) titles.push_back(i.submenu->title);
    return titles == std::vector<std::string>{"ORVANE", "Focus", "Edit"};
}

// Searches depth first in menu order, and the first match wins. The enabled flag is not looked at,
// so a disabled item is returned too. The pointer leads into the menu's own vectors and holds only
// while they live and are not resized.
MainMenuItem* itemForKey(MainMenu& menu, const display::KeyEvent& event) {
    for (auto& i : menu.items) {
        if (i.submenu) {
            if (auto* found = itemForKey(*i.submenu, event)) return found;
        } else if (i.matches(event)) {
            return &i;
        }
    }
    return nullptr;
}

} // namespace orvane
