#pragma once

// Ten years of use (support/TenYearHistory.h), with what the statistics indexes take of it: the
// page's extra texts and the progress snapshot. Made once per benchmark program.

#include "stats/history/SessionExplorerIndex.h"
#include "stats/progress/ProgressSnapshotIndex.h"
#include "support/TenYearHistory.h"

#include <optional>
#include <string>

namespace orvane {

struct TenYears : test::TenYearHistory {
    SessionExplorerTexts texts() const {
        return {projects.revision(), 1, [this](const std::optional<UUID>& id) { return projectName(id); },
                [this](const SessionExplorerTexts::TaskTitleVisitor& visit) {
                    for (const auto& [session, title] : tasks) visit(session, title);
                }};
    }

    ProgressDashboardSnapshot snapshot(ProgressSnapshotIndex& index, ProgressPeriod period, Date at) {
        return index.makeSnapshot(period, at, calendar, sessions, world, projects,
                                  [this](const std::optional<UUID>& id) { return projectName(id); });
    }
};

inline TenYears& tenYears() {
    static TenYears years;
    return years;
}

} // namespace orvane
