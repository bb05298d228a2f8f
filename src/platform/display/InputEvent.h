#pragma once

// Input as the display host delivers it to window content. No display-server types: key codes
// are X keysym values (a stable public numbering), positions are window points (top-left origin,
// y down) with the screen-space position beside them.

#include "platform/display/Geometry.h"

#include <cstdint>
#include <string>

namespace orvane::platform::display {

enum class Modifier : std::uint32_t {
    shift = 1u << 0,
    control = 1u << 1,
    alt = 1u << 2,
    super = 1u << 3,
    capsLock = 1u << 4,
    numLock = 1u << 5,
};

// A set of Modifier bits.
class Modifiers {
public:
    constexpr Modifiers() = default;
    constexpr Modifiers(Modifier m) : bits_(static_cast<std::uint32_t>(m)) {}
    static constexpr Modifiers fromBits(std::uint32_t bits) {
        Modifiers m;
        m.bits_ = bits;
        return m;
    }
    constexpr bool has(Modifier m) const { return (bits_ & static_cast<std::uint32_t>(m)) != 0; }
    constexpr std::uint32_t bits() const { return bits_; }
    // The modifiers that change a shortcut's meaning (lock keys left out).
    constexpr Modifiers withoutLocks() const {
        return fromBits(bits_ & ~(static_cast<std::uint32_t>(Modifier::capsLock) |
                                  static_cast<std::uint32_t>(Modifier::numLock)));
    }
    constexpr Modifiers operator|(Modifiers o) const { return fromBits(bits_ | o.bits_); }
    constexpr bool operator==(const Modifiers&) const = default;

private:
    std::uint32_t bits_ = 0;
};
constexpr Modifiers operator|(Modifier a, Modifier b) { return Modifiers(a) | Modifiers(b); }

enum class PointerButton { none, left, middle, right, back, forward };

struct PointerEvent {
    enum class Kind {
        press,
        release,
        move,   // no button held
        drag,   // moved with `button` held
        enter,
        leave,
    };
    Kind kind = Kind::move;
    PointerButton button = PointerButton::none;
    Point location;        // window points
    Point screenLocation;  // screen space
    Modifiers modifiers;
    // 1 for a single click, 2 for a double click… (press and release only).
    int clickCount = 0;
    // Milliseconds on the display server's clock; only differences mean anything.
    std::uint64_t timestamp = 0;
};

struct ScrollEvent {
    Point location;
    Point screenLocation;
    // Points to scroll; positive y when the wheel turns up (away from the user), positive x to the
    // left, as the wheel's own direction.
    double deltaX = 0;
    double deltaY = 0;
    Modifiers modifiers;
};

struct KeyEvent {
    enum class Kind { press, release };
    Kind kind = Kind::press;
    // The X keysym after the keyboard layout and Shift were applied (Keys:: below names the
    // special ones; printable Latin-1 keys are their code point).
    std::uint32_t keysym = 0;
    // What the key types, in UTF-8; empty for keys that type nothing or while Control, Alt or
    // Super is held.
    std::string text{};
    Modifiers modifiers{};
    // A press the keyboard auto-repeat produced while the key stays down.
    bool isRepeat = false;
    // The key's hardware code on the display server (0 where there is none) and the server's
    // time of the event in milliseconds: what assistive technology matches its own keys by.
    std::uint32_t keycode = 0;
    std::uint32_t timestamp = 0;
};

namespace keys {
inline constexpr std::uint32_t backSpace = 0xff08;
inline constexpr std::uint32_t tab = 0xff09;
inline constexpr std::uint32_t returnKey = 0xff0d;
inline constexpr std::uint32_t escape = 0xff1b;
inline constexpr std::uint32_t home = 0xff50;
inline constexpr std::uint32_t left = 0xff51;
inline constexpr std::uint32_t up = 0xff52;
inline constexpr std::uint32_t right = 0xff53;
inline constexpr std::uint32_t down = 0xff54;
inline constexpr std::uint32_t pageUp = 0xff55;
inline constexpr std::uint32_t pageDown = 0xff56;
inline constexpr std::uint32_t end = 0xff57;
inline constexpr std::uint32_t keypadEnter = 0xff8d;
inline constexpr std::uint32_t deleteKey = 0xffff;
inline constexpr std::uint32_t space = 0x20;
inline constexpr std::uint32_t f = 0x66;
} // namespace keys

// The text a keysym types, in UTF-8 (empty for function and modifier keys).
std::string textForKeysym(std::uint32_t keysym);

} // namespace orvane::platform::display
