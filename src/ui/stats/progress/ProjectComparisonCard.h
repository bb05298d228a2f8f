#pragma once

// The Progress page's comparison of projects: the period's six busiest projects in two columns,
// each with its time, its share of all project time and a bar scaled to the busiest project.

#include "platform/ui/View.h"
#include "stats/progress/ProgressDashboardSnapshot.h"

#include <functional>
#include <memory>

namespace orvane {

struct ProjectComparisonCard {
    std::shared_ptr<const ProgressDashboardSnapshot> snapshot;
    std::function<void()> onManageProjects;

    platform::ui::View body() const;
};

} // namespace orvane
