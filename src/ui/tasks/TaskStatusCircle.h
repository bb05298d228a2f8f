#pragma once

#include "platform/ui/View.h"

#include <string>

namespace orvane {

// The round tick in front of a task, `size` points across: an outline in the list's colour; a
// neutral dashed outline for a task that is gone; filled with a check mark once completed (which
// wins over dashed). Decoration only.
struct TaskStatusCircle {
    std::string colorHex;
    double size = 18;
    bool isCompleted = false;
    bool isDashed = false;

    platform::ui::View body() const;
};

} // namespace orvane
