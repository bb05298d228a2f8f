#pragma once

#include "platform/ui/View.h"

#include <functional>
#include <string>

namespace orvane {

// The square icon button of the quick panels: a symbol on a rounded 30-point tile, its label as
// tooltip and accessibility label. Cream on a translucent tile over a dark fill (`onDark`),
// secondary text on the control fill otherwise.
struct QuickPanelIconButton {
    std::string systemImage;
    std::string label;
    bool onDark = false;
    std::function<void()> action;

    platform::ui::View body() const;
};

} // namespace orvane
