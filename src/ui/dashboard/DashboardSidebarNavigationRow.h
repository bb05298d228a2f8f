#pragma once

#include "platform/ui/Context.h"
#include "platform/ui/View.h"

#include <functional>
#include <string>

namespace orvane {

// One section of the dashboard's sidebar: a symbol and a title on a 38-point row. It knows
// nothing of sections: its maker rebuilds it with the new selection after `action` has run.
struct DashboardSidebarNavigationRow {
    std::string title;
    std::string systemImage;
    bool isSelected = false;
    std::function<void()> action;

    platform::ui::View body(platform::ui::Context& context) const;
};

} // namespace orvane
