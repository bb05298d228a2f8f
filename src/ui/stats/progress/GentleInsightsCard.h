#pragma once

// The Progress page's side column: the gentle insights, and under them a note that the program
// counts days with focus and never missed ones, while the period has no completed session.

#include "platform/ui/View.h"
#include "stats/progress/ProgressDashboardSnapshot.h"

#include <memory>

namespace orvane {

struct GentleInsightsCard {
    std::shared_ptr<const ProgressDashboardSnapshot> snapshot;

    platform::ui::View body() const;
};

struct ProgressFooterNote {
    platform::ui::View body() const;
};

} // namespace orvane
