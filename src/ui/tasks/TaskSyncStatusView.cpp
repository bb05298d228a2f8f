/*
 * Collects a spinner and an error text as the coordinator's state calls for them, then returns as
 * little structure as the result allows: nothing, the single item, or a stack of both.
 */
#include "ui/tasks/TaskSyncStatusView.h"

#include "platform/ui/ProgressView.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "tasks/TaskSyncCoordinator.h"
#include "ui/design/OrvanePalette.h"
#include "ui/tasks/TaskSyncObservation.h"
#include "ui/tasks/TaskViewFonts.h"

#include <vector>

namespace orvane {

using namespace platform::ui;

View TaskSyncStatusView::body(Context& context) const {
    observeTaskSync(context, *sync);
    std::vector<View> items;
    if (sync->isBusy()) items.push_back(ProgressView().controlSize(ControlSize::small));
    if (const auto& message = sync->errorMessage.get())
        items.push_back(Text(*message)
                            .font(taskfonts::regular(11))
                            .foreground(OrvanePalette::textSecondary())
                            .fixedSize(false, true));
    // An empty view, unlike an empty stack with padding or spacing around it, leaves the parent
    // nothing to lay out.
    if (items.empty()) return View();
    if (items.size() == 1) return items.front();
    // Reached only with both items, spinner above the message.
    return VStack(HorizontalAlignment::leading, ViewList(std::move(items)));
}

} // namespace orvane
