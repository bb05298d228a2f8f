#pragma once

namespace orvane::platform::ui {

// The backing scale (device pixels per point) of the screen the views are shown on, for views
// that pick the resolution of their images. A window's root sets it from its screen:
//   view.environment<DisplayScaleKey>(screen.backingScale)
struct DisplayScaleKey {
    using Value = double;
    static Value defaultValue() { return 1; }
};

} // namespace orvane::platform::ui
