#pragma once

#include "platform/ui/View.h"

#include <string>

namespace orvane {

// A row of a timer settings card with a symbol: the symbol, the title with the detail under it
// (left out when empty), then the control on the right at its ideal size, in the settings row
// chrome.
struct TimerSettingRow {
    std::string icon;
    std::string title;
    std::string detail;
    platform::ui::View control{};

    platform::ui::View body() const;
};

} // namespace orvane
