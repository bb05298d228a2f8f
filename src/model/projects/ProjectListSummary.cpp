#include "model/projects/ProjectListSummary.h"

#include "model/session/FocusSession.h"
#include "model/session/SessionDurationLimits.h"

#include <cmath>

namespace orvane {

std::map<UUID, ProjectListSummary> ProjectListSummary::summariesByProject(const std::vector<FocusSession>& sessions) {
    std::map<UUID, ProjectListSummary> summaries;
    for (const auto& s : sessions) {
        if (s.kind != SessionKind::focus || s.status != SessionStatus::completed || !s.projectId) continue;
        auto& summary = summaries[*s.projectId];
        summary.completedSessions += 1;
        // A damaged duration must not shrink, poison or overflow the total.
        summary.focusSeconds += countedSessionSeconds(s.actualDurationSeconds);
    }
    return summaries;
}

namespace {
// Whole minutes of a duration, truncated toward zero. A duration that is not a number counts as
// none, and one beyond the range of minutes is held at its end rather than overflowing.
std::int64_t wholeMinutes(double seconds) {
    double minutes = std::trunc(seconds / 60);
    if (std::isnan(minutes)) return 0;
    if (minutes >= 9223372036854775807.0) return INT64_MAX;
    if (minutes <= -9223372036854775808.0) return INT64_MIN;
    return static_cast<std::int64_t>(minutes);
}
} // namespace

std::string ProjectListSummary::summaryText() const {
    std::int64_t minutes = wholeMinutes(focusSeconds);
    return std::to_string(completedSessions) + (completedSessions == 1 ? " session" : " sessions") + " \u00B7 " +
           std::to_string(minutes / 60) + "h " + std::to_string(minutes % 60) + "m";
}

} // namespace orvane
