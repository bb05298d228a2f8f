#pragma once

#include <optional>

namespace orvane::platform::ui {

// The height of the main screen's visible area (without panels and docks), for content that sizes
// itself to the screen, such as a sheet that must not outgrow it:
//   context.environment().get<MainScreenVisibleHeightKey>()
// The window host that shows the content sets it from its screens; none where no screen is known.
struct MainScreenVisibleHeightKey {
    using Value = std::optional<double>;
    static Value defaultValue() { return std::nullopt; }
};

} // namespace orvane::platform::ui
