#pragma once

// The one line under a task's title: an optional prefix word, the due text (in `overdue` while
// the task is open and overdue) with its priority marks, and the task's list with its badge, the
// groups separated by dimmed dots. One line in `secondary`; what does not fit is cut at the end.

#include "model/tasks/ExternalTask.h"
#include "model/tasks/ExternalTaskReference.h"
#include "platform/ui/Color.h"
#include "platform/ui/Context.h"
#include "platform/ui/View.h"

#include <cstdint>
#include <optional>
#include <string>

namespace orvane {

class TaskSyncCoordinator;

struct TaskMetaLine {
    TaskSyncCoordinator* sync = nullptr;
    ExternalTaskReference reference;
    // The loaded task, when the caller has it; without one there is no due text.
    std::optional<ExternalTask> task;
    std::optional<std::string> prefix;
    bool showsList = true;
    platform::ui::Color secondary;
    platform::ui::Color overdue;

    platform::ui::View body(platform::ui::Context& context) const;

    // "!!!" for priorities 1 to 4, "!!" for 5, "!" for 6 to 9, nothing otherwise (none, 0, or out
    // of range).
    static std::string priorityMarks(std::optional<std::int64_t> priority);
};

} // namespace orvane
