#include "stats/SessionRepeatSetup.h"

#include "session/FocusAppController.h"

#include <algorithm>
#include <cmath>

namespace orvane {

std::int64_t repeatDurationMinutes(double plannedDurationSeconds) {
    const double minutes = std::round(plannedDurationSeconds / 60);
    if (std::isnan(minutes)) return 1;
    return static_cast<std::int64_t>(std::clamp(minutes, 1.0, 180.0));
}

SessionRepeatSetup SessionRepeatSetup::of(const FocusSession& session) {
    return {session.id, session.projectId, repeatDurationMinutes(session.plannedDurationSeconds), session.focusIntention};
}

std::optional<RepeatSetupResult> repeatSetupBlock(const FocusSession& session, const FocusAppController& controller) {
    if (controller.activeSession().get()) return RepeatSetupResult::sessionActive;
    if (controller.pendingBreakKind().get()) return RepeatSetupResult::breakPending;
    const auto& projects = controller.projects().get();
    if (!session.projectId ||
        std::none_of(projects.begin(), projects.end(), [&](const FocusProject& p) { return p.id == *session.projectId; }))
        return RepeatSetupResult::projectUnavailable;
    return std::nullopt;
}

std::string prepareRepeatFocus(const FocusSession& session, FocusAppController& controller, bool copiesIntention) {
    return repeatFocusMessage(controller.applyRepeatSetup(SessionRepeatSetup::of(session), copiesIntention), controller);
}

std::string repeatFocusMessage(RepeatSetupResult result, const FocusAppController& controller) {
    switch (result) {
    case RepeatSetupResult::applied:
        return "Next focus prepared: " + controller.selectedProject().name + " · " + std::to_string(controller.settings().get().focusMinutes) +
               " min.";
    case RepeatSetupResult::sessionActive: return "Finish or cancel the current session first.";
    case RepeatSetupResult::breakPending: return "Start or skip the pending break first.";
    case RepeatSetupResult::projectUnavailable: return "The original project is no longer available.";
    case RepeatSetupResult::saveFailed: break;
    }
    return "The setup could not be saved. Your current setup was not changed.";
}

} // namespace orvane
