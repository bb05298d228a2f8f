#pragma once

#include "platform/display/InputEvent.h"

#include <cstdint>
#include <string>

namespace orvane::platform::ui {

using display::KeyEvent;
using display::Modifier;
using display::Modifiers;

// In-window shortcuts written with Command elsewhere use Control here (Ctrl+Return, Ctrl+F).
inline constexpr Modifier command = Modifier::control;

// A key as shortcuts name it: a character (lower-case letters stand for their key) or one of
// the named keys below.
struct KeyEquivalent {
    std::uint32_t keysym = 0;

    constexpr KeyEquivalent() = default;
    constexpr explicit KeyEquivalent(std::uint32_t keysym) : keysym(keysym) {}
    // A printable ASCII character: 'f', ',', '1'.
    static constexpr KeyEquivalent character(char c) { return KeyEquivalent(static_cast<unsigned char>(c)); }

    static constexpr KeyEquivalent returnKey() { return KeyEquivalent(display::keys::returnKey); }
    static constexpr KeyEquivalent escape() { return KeyEquivalent(display::keys::escape); }
    static constexpr KeyEquivalent tab() { return KeyEquivalent(display::keys::tab); }
    static constexpr KeyEquivalent space() { return KeyEquivalent(display::keys::space); }
    static constexpr KeyEquivalent deleteKey() { return KeyEquivalent(display::keys::backSpace); }
    static constexpr KeyEquivalent upArrow() { return KeyEquivalent(display::keys::up); }
    static constexpr KeyEquivalent downArrow() { return KeyEquivalent(display::keys::down); }
    static constexpr KeyEquivalent leftArrow() { return KeyEquivalent(display::keys::left); }
    static constexpr KeyEquivalent rightArrow() { return KeyEquivalent(display::keys::right); }

    constexpr bool operator==(const KeyEquivalent&) const = default;
};

struct KeyboardShortcut {
    KeyEquivalent key;
    Modifiers modifiers;

    // Return: the button that answers a window's default action.
    static constexpr KeyboardShortcut defaultAction() { return {KeyEquivalent::returnKey(), {}}; }
    // Escape: the button that cancels.
    static constexpr KeyboardShortcut cancelAction() { return {KeyEquivalent::escape(), {}}; }

    // Whether a key press types this shortcut. Letters match in either case (Shift must then be
    // part of the shortcut), Return matches the keypad's Enter, lock keys never matter.
    bool matches(const KeyEvent& event) const;
    bool operator==(const KeyboardShortcut&) const = default;
};

// Arrow keys as move commands (`onMoveCommand`).
enum class MoveDirection { up, down, left, right };

} // namespace orvane::platform::ui
