/*
 * Tells whether an earlier session can be set up again, has the controller do it, and words the
 * outcome. `repeatSetupBlock` just looks and changes nothing; `prepareRepeatFocus` does not
 * consult it but words the result that the controller returns.
 */
#include "ui/stats/SessionRepeatActions.h"

#include "session/FocusAppController.h"
#include "stats/SessionRepeatSetup.h"

#include <algorithm>

namespace orvane {

std::optional<RepeatSetupResult> repeatSetupBlock(const FocusSession& session, const FocusAppController& controller) {
    // The first obstacle found is the one reported: with a session running and the project gone,
    // the answer is `sessionActive`.
    if (controller.activeSession().get()) return RepeatSetupResult::sessionActive;
    if (controller.pendingBreakKind().get()) return RepeatSetupResult::breakPending;
    // A session without a project id counts as unavailable, and that is tested first because the
    // search dereferences the id.
    const auto& projects = controller.projects().get();
    if (!session.projectId ||
        std::none_of(projects.begin(), projects.end(), [&](const FocusProject& p) { return p.id == *session.projectId; }))
        return RepeatSetupResult::projectUnavailable;
    return std::nullopt;
}

std::string prepareRepeatFocus(const FocusSession& session, FocusAppController& controller, bool copiesIntention) {
    // The setup is applied before the message function runs, so on success the text names the
    // project and minutes now in force.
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
    // Leaves the switch for the shared text below, which also covers a value that matches no case.
    case RepeatSetupResult::saveFailed: break;
    }
    return "The setup could not be saved. Your current setup was not changed.";
}

} // namespace orvane
