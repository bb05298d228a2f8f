#pragma once

// The Progress page: a period picker, four overview tiles, the last 14 days as stacked bars with
// the detail of one day, a comparison of projects and gentle insights, all over every world.

#include "model/projects/FocusProject.h"
#include "model/session/FocusSession.h"
#include "model/world/WorldState.h"
#include "platform/foundation/Calendar.h"
#include "platform/observe/Published.h"
#include "platform/ui/View.h"
#include "stats/metrics/DashboardDayMetrics.h"
#include "stats/metrics/GentleInsights.h"
#include "stats/progress/ProgressPeriod.h"

#include <concepts>
#include <functional>
#include <string>
#include <vector>

namespace orvane {

// What the page reads of the focus controller: its three published lists, which it observes, and
// its project-name lookup, which also knows archived projects. Statistics cannot link the
// controller (the controller links statistics), so the page takes these instead.
struct ProgressDashboardSource {
    const platform::Published<std::vector<FocusSession>>* sessionHistory = nullptr;
    const platform::Published<WorldState>* worldState = nullptr;
    const platform::Published<std::vector<FocusProject>>* projects = nullptr;
    ProjectNameLookup projectName;

    // The controller's own (it outlives every page).
    template <class Controller>
    static ProgressDashboardSource of(const Controller& controller) {
        return {&controller.sessionHistory(), &controller.worldState(), &controller.projects(),
                [&controller](const std::optional<UUID>& id) { return controller.projectName(id); }};
    }
};

struct ProgressDashboardView {
    ProgressDashboardSource controller;
    std::function<void()> onManageProjects;

    ProgressDashboardView(ProgressDashboardSource source, std::function<void()> onManageProjects)
        : controller(std::move(source)), onManageProjects(std::move(onManageProjects)) {}
    template <class Controller>
        requires(!std::same_as<Controller, ProgressDashboardSource>)
    ProgressDashboardView(const Controller& controller, std::function<void()> onManageProjects)
        : ProgressDashboardView(ProgressDashboardSource::of(controller), std::move(onManageProjects)) {}

    platform::ui::View body(platform::ui::Context& context) const;

    // "This week", "March 2026", "Last 30 days", "2026" or "All time", in English.
    static std::string periodCaption(ProgressPeriod period, Date now, const platform::Calendar& calendar);
    // "2 hr 15 min total · 5 focus days", or "No focus yet".
    static std::string recentDaysSummaryText(const std::vector<DashboardDayMetrics>& recentDays);
};

} // namespace orvane
