#pragma once

#include "platform/ui/View.h"

namespace orvane {

// The logo tile and the product name at the top of the dashboard's sidebar; read as the single
// label "ORVANE".
struct DashboardBrandHeader {
    platform::ui::View body() const;
};

} // namespace orvane
