#pragma once

// The Progress page's card of the last 14 days: each day's focused time as bars stacked by
// project with the day's total on top, the marked day behind a dashed rule, and a strip below
// that tells about the marked day. Pointing at a day or clicking it marks it.

#include "platform/foundation/Calendar.h"
#include "platform/ui/Binding.h"
#include "platform/ui/Chart.h"
#include "platform/ui/View.h"
#include "stats/progress/ProgressDashboardSnapshot.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvane {

// The recent days' date texts (full dates, axis labels and strip headings), by position, written
// once per snapshot: formatting dates was much of what a redraw for a hover repeated.
struct RecentDayTexts {
    std::vector<std::string> fullDates;
    std::vector<std::string> axisLabels;
    std::vector<std::string> headings;

    static RecentDayTexts make(const std::vector<DashboardDayMetrics>& recentDays, const platform::Calendar& calendar);
};

struct RecentDaysCard {
    std::shared_ptr<const ProgressDashboardSnapshot> snapshot;
    std::shared_ptr<const RecentDayTexts> texts;   // of `snapshot`'s recent days
    platform::ui::Binding<std::optional<Date>> selectedRecentDay;
    std::shared_ptr<const platform::Calendar> calendar;

    platform::ui::View body() const;
};

// Marks the recent day under `location` (in the chart's coordinates): nothing happens before the
// chart is laid out, outside its plot, or where no recent day lies.
void selectRecentDayAtLocation(platform::ui::Point location, const platform::ui::ChartProxy& proxy,
                               const std::vector<DashboardDayMetrics>& recentDays, const platform::Calendar& calendar,
                               const platform::ui::Binding<std::optional<Date>>& selectedRecentDay);

} // namespace orvane
