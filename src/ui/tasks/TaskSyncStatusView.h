#pragma once

// What the task sync is doing right now: a small spinner while it talks to the task lists, and
// its last error sentence, wrapped to its full height. Nothing at all, and no space, while it is
// idle without an error.

#include "platform/ui/Context.h"
#include "platform/ui/View.h"

namespace orvane {

class TaskSyncCoordinator;

struct TaskSyncStatusView {
    TaskSyncCoordinator* sync = nullptr;

    platform::ui::View body(platform::ui::Context& context) const;
};

} // namespace orvane
