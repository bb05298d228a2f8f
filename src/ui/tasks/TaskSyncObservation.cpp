/*
 * Subscribes a view's context to the coordinator's fields one by one; a field added there needs
 * its own line here to cause redraws.
 */
#include "ui/tasks/TaskSyncObservation.h"

#include "tasks/TaskSyncCoordinator.h"

namespace orvane {

void observeTaskSync(platform::ui::Context& context, const TaskSyncCoordinator& sync) {
    context.observe(sync.state);
    context.observe(sync.lists);
    context.observe(sync.isBusy);
    context.observe(sync.errorMessage);
    context.observe(sync.accessDenied);
    context.observe(sync.sessionTasks);
    context.observe(sync.answeredCompletionPrompts);
}

} // namespace orvane
