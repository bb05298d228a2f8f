#pragma once

// The Progress page's figures, kept between drawings. Sessions, objects and days are indexed once
// per change of the lists or of the calendar; each period's figures once per day; only the weekly
// comparison, which depends on the instant itself, is taken at every drawing. The figures are
// those of the plain builders in stats/metrics at every drawing.

#include "model/projects/FocusProject.h"
#include "model/session/FocusSession.h"
#include "model/world/WorldState.h"
#include "platform/foundation/Calendar.h"
#include "platform/observe/Published.h"
#include "stats/metrics/GentleInsights.h"
#include "stats/progress/ProgressDashboardSnapshot.h"
#include "stats/progress/ProgressPeriod.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace orvane {

class ProgressSnapshotIndex {
public:
    ProgressSnapshotIndex();
    ~ProgressSnapshotIndex();
    ProgressSnapshotIndex(const ProgressSnapshotIndex&) = delete;
    ProgressSnapshotIndex& operator=(const ProgressSnapshotIndex&) = delete;

    // The snapshot of `period` at `now`, over all worlds. `projectName` is the page's lookup (the
    // controller's, which also knows archived projects); its answers are kept until `projects`
    // changes.
    ProgressDashboardSnapshot makeSnapshot(ProgressPeriod period, Date now, const platform::Calendar& calendar,
                                           const platform::Published<std::vector<FocusSession>>& sessionHistory,
                                           const platform::Published<WorldState>& worldState,
                                           const platform::Published<std::vector<FocusProject>>& projects,
                                           const ProjectNameLookup& projectName);

    // The snapshot's insights at `now`: only the weekly comparison moves with the instant itself.
    // For the lists, calendar and day of the last `makeSnapshot`.
    std::vector<GentleInsight> gentleInsights(Date now, const platform::Calendar& calendar) const;

    // How many snapshots every index of the process has made: a page shows that a redraw for a
    // hover reused its last snapshot.
    static std::uint64_t snapshotsMade();

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace orvane
