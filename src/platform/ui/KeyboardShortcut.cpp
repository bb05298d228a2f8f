#include "platform/ui/KeyboardShortcut.h"

namespace orvane::platform::ui {

namespace {
std::uint32_t folded(std::uint32_t keysym) {
    if (keysym >= 'A' && keysym <= 'Z') return keysym - 'A' + 'a';
    if (keysym == display::keys::keypadEnter) return display::keys::returnKey;
    if (keysym == 0xfe20) return display::keys::tab;  // Shift-Tab
    return keysym;
}
} // namespace

bool KeyboardShortcut::matches(const KeyEvent& event) const {
    if (event.kind != KeyEvent::Kind::press) return false;
    if (folded(event.keysym) != folded(key.keysym)) return false;
    Modifiers held = event.modifiers.withoutLocks();
    Modifiers wanted = modifiers.withoutLocks();
    // An upper-case letter as the key means Shift is part of the shortcut.
    if (key.keysym >= 'A' && key.keysym <= 'Z') wanted = wanted | Modifier::shift;
    return held == wanted;
}

} // namespace orvane::platform::ui
