#pragma once

namespace orvane::platform::ui {

// The backing scale (device pixels per point) of the window the views are shown in, for views
// that pick the resolution of their images. A window's content sets it from the scale its window
// draws at, unless the content's own environment names one.
struct DisplayScaleKey {
    using Value = double;
    static Value defaultValue() { return 1; }
};

} // namespace orvane::platform::ui
