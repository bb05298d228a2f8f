#pragma once

// The row that says which task the next focus is about, on every surface a focus starts from.
// Three looks, chosen from the coordinator at each drawing: the selected task (change it, remove
// it), else the project's suggested task dimmed with "Use", else an invitation to choose one.
// Opening the picker is the owner's business (`onOpenPicker`); the start configuration is the only
// way the row changes the selection.
//
// `TaskSelectionButton` is the owner on the session panel and the Today page: nothing while tasks
// are not usable, the row as a rounded field or a plain list row, and the picker in a popover.

#include "model/projects/FocusProject.h"
#include "platform/foundation/UUID.h"
#include "platform/ui/Context.h"
#include "platform/ui/View.h"

#include <functional>
#include <optional>

namespace orvane {

class TaskSyncCoordinator;
class TimerStartConfiguration;

struct TimerTaskRow {
    enum class Look { selected, suggested, empty };

    TaskSyncCoordinator* sync = nullptr;
    TimerStartConfiguration* configuration = nullptr;
    std::optional<UUID> projectID;
    // None: the surrounding row height (`QuickPanelRowHeightKey`).
    std::optional<double> height;
    std::function<void()> onOpenPicker;

    platform::ui::View body(platform::ui::Context& context) const;
    Look look() const;
};

struct TaskSelectionButton {
    // `field`: a rounded input field 42 high (the Today page); `listRow`: a plain row of the
    // surrounding row height (the session panel).
    enum class Style { field, listRow };

    TaskSyncCoordinator* sync = nullptr;
    TimerStartConfiguration* configuration = nullptr;
    std::optional<FocusProject> project;
    Style style = Style::listRow;

    platform::ui::View body(platform::ui::Context& context) const;
};

} // namespace orvane
