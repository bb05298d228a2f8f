#pragma once

#include "platform/ui/Context.h"
#include "platform/ui/View.h"

#include <functional>
#include <optional>
#include <string>

namespace orvane {

// One page of the settings list: its title and, at the trailing end, a short badge ("1 on").
struct DashboardSettingsNavigationRow {
    std::string title;
    std::optional<std::string> badge;
    bool isSelected = false;
    std::function<void()> action;

    platform::ui::View body(platform::ui::Context& context) const;
};

} // namespace orvane
