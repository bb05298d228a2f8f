#pragma once

#include "platform/ui/State.h"
#include "platform/ui/View.h"

#include <functional>

namespace orvane {

// What the sidebar rows and the settings rows share: the row's content inset at the sides, across
// the whole width and exactly `height` high, on a rounded shape of `cornerRadius` that is also its
// hit area, filled with the selection fill when selected, else faintly while the pointer is over
// it (selection wins); a plain button running `action`, whose hover keeps `isHovered`, and the
// selected trait on a selected row.
struct DashboardNavigationRowChrome {
    double horizontalInset = 0;
    double height = 0;
    double cornerRadius = 0;
    bool isSelected = false;
    platform::ui::State<bool> isHovered;
    std::function<void()> action;

    platform::ui::View body(const platform::ui::View& content) const;
};

} // namespace orvane
