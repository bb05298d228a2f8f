#pragma once

#include <cstdint>

namespace orvane::platform::ui {

// The window the views are shown in, by its `nativeID` (the X window on the X11 host), for views
// that ask for another program's window to belong to theirs (the desktop's file chooser). A
// window's content sets it while attached, unless the content's own environment names one; 0
// outside a window.
struct HostWindowKey {
    using Value = std::uint64_t;
    static Value defaultValue() { return 0; }
};

} // namespace orvane::platform::ui
