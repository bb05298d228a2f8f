#pragma once

// The block of the project editor that links task lists to the project: a chip per shown list
// linked to it (with a button to unlink), an "Add list" menu of the shown lists that belong to no
// project, and one sentence on how many open tasks the project will be offered. A list of another
// project is not offered here: it is changed on the integrations page. Nothing at all while tasks
// are not usable.

#include "platform/foundation/UUID.h"
#include "platform/ui/Context.h"
#include "platform/ui/View.h"

namespace orvane {

class TaskSyncCoordinator;

struct ProjectReminderListsView {
    TaskSyncCoordinator* sync = nullptr;
    UUID projectID;

    platform::ui::View body(platform::ui::Context& context) const;
};

} // namespace orvane
