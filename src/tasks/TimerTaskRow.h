#pragma once

// The row that says which task the next focus is about. Opening the picker is the owner's
// business (`onOpenPicker`).

#include "platform/foundation/UUID.h"
#include "platform/ui/Context.h"
#include "platform/ui/View.h"

#include <functional>
#include <optional>

namespace orvane {

class TaskSyncCoordinator;
class TimerStartConfiguration;

struct TimerTaskRow {
    TaskSyncCoordinator* sync = nullptr;
    TimerStartConfiguration* configuration = nullptr;
    std::optional<UUID> projectID;
    // None: the surrounding row height (`QuickPanelRowHeightKey`).
    std::optional<double> height;
    std::function<void()> onOpenPicker;

    platform::ui::View body(platform::ui::Context& context) const;
};

} // namespace orvane
