#pragma once

// Where the task of the next focus is picked. It never changes the selection itself and never
// closes itself: the choice goes to `onPick` (none: focus without a task) and a wish to leave to
// `onClose`; the presenter acts.

#include "model/projects/FocusProject.h"
#include "platform/ui/Context.h"
#include "platform/ui/View.h"
#include "tasks/ExternalTaskReference.h"

#include <functional>
#include <optional>

namespace orvane {

class TaskSyncCoordinator;

struct TaskPickerView {
    // In the timer's start panel (as large as the panel) or in a popover.
    enum class Presentation { panel, popover };

    TaskSyncCoordinator* sync = nullptr;
    std::optional<FocusProject> project;
    Presentation presentation = Presentation::popover;
    std::function<void(const std::optional<ExternalTaskReference>&)> onPick;
    std::function<void()> onClose;

    platform::ui::View body(platform::ui::Context& context) const;
};

} // namespace orvane
