/*
 * Builds a task's detail line by collecting views from left to right in one vector, then laying
 * them out as a single row. A group goes in only when its data is there, so the same code serves a
 * loaded task and a bare reference. The coordinator supplies the clock and the list's title and
 * colour, so `sync` must be set before drawing.
 */
#include "ui/tasks/TaskMetaLine.h"

#include "platform/foundation/Calendar.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "tasks/TaskListAppearance.h"
#include "tasks/TaskSyncCoordinator.h"
#include "ui/design/OrvanePalette.h"
#include "ui/tasks/ReminderListBadge.h"
#include "ui/tasks/TaskSyncObservation.h"
#include "ui/tasks/TaskViewFonts.h"

#include <vector>

namespace orvane {

using namespace platform::ui;

std::string TaskMetaLine::priorityMarks(std::optional<std::int64_t> priority) {
    if (!priority) return "";
    if (*priority >= 1 && *priority <= 4) return "!!!";
    if (*priority == 5) return "!!";
    if (*priority >= 6 && *priority <= 9) return "!";
    return "";
}

View TaskMetaLine::body(Context& context) const {
    observeTaskSync(context, *sync);
    context.observeCalendarDay();
    auto separator = [this] { return View(Text("·").foreground(secondary.opacity(0.7))); };
    std::vector<View> items;
    if (prefix) {
        items.push_back(Text(*prefix));
        items.push_back(separator());
    }
    if (task) {
        const auto calendar = platform::Calendar::current();
        const platform::Date now = sync->now();
        // A completed task keeps the secondary colour however late its due date is.
        bool isOverdue = !task->isCompleted && task->urgency(now, calendar) == TaskUrgency::overdue;
        items.push_back(Text(task->dueLabel(now, calendar)).foreground(isOverdue ? overdue : secondary));
        // A missing or zero priority gives an empty string, and skipping it avoids an empty item
        // that would still take up row spacing.
        if (auto marks = priorityMarks(task->priority); !marks.empty())
            items.push_back(Text(marks).bold().foreground(OrvanePalette::amber()));
        if (showsList) items.push_back(separator());
    }
    if (showsList) {
        items.push_back(ReminderListBadge{listColorHex(*sync, reference.listID), 12});
        items.push_back(Text(listTitle(*sync, reference)).fontWeight(FontWeight::semibold));
    }
    // The row's colour is for pieces that set none of their own, such as the prefix and the list
    // title.
    return HStack(VerticalAlignment::center, 5, ViewList(std::move(items)))
        .font(taskfonts::regular(11.5))
        .foreground(secondary)
        .lineLimit(1);
}

} // namespace orvane
