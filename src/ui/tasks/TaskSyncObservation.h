#pragma once

#include "platform/ui/Context.h"

namespace orvane {

class TaskSyncCoordinator;

// Rebuilds the view whenever any published field of the coordinator changes: every task view
// draws from the coordinator as it is now.
void observeTaskSync(platform::ui::Context& context, const TaskSyncCoordinator& sync);

} // namespace orvane
