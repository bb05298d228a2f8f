#pragma once

#include "platform/display/InputEvent.h"

#include <cstdint>

namespace orvane::platform::display {

struct HotKeyCombo {
    std::uint32_t keysym = 0;
    Modifiers modifiers;
    bool operator==(const HotKeyCombo&) const = default;

    // Alt+Super+F: the program's Quick Focus key.
    static constexpr HotKeyCombo quickFocus() { return {keys::f, Modifier::alt | Modifier::super}; }
};

// A key combination that reaches the program whichever program is in front. The action runs on
// the main run loop as a task of its own, once per press (keyboard auto-repeat is ignored), with
// or without Caps Lock and Num Lock. A combination that another program holds stays unregistered,
// silently.
class GlobalHotKey {
public:
    virtual ~GlobalHotKey() = default;
    // Registers the combination; does nothing while registered.
    virtual void registerHotKey() = 0;
    // Releases it; does nothing while unregistered. Dropping the object releases it too.
    virtual void unregisterHotKey() = 0;
    virtual bool isRegistered() const = 0;
    virtual HotKeyCombo combo() const = 0;
};

} // namespace orvane::platform::display
