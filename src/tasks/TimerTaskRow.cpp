/*
 * Draws the full-width plain button that opens the task picker.
 */
#include "tasks/TimerTaskRow.h"

#include "platform/ui/Button.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "ui/timer/QuickPanelRowHeightKey.h"

namespace orvane {

using namespace platform::ui;

View TimerTaskRow::body(Context& context) const {
    // The same value goes in as minimum and maximum height below, so the row keeps exactly this
    // height whatever its text needs.
    const double rowHeight = height.value_or(context.environment().get<QuickPanelRowHeightKey>());
    return Button(Text("Choose focus task").padding(EdgeInsets{0, 12, 0, 12}).frame({.maxWidth = infinity, .alignment = Alignment::leading()}),
                  onOpenPicker)
        .buttonStyle(ButtonStyle::plain())
        .frame({.maxWidth = infinity, .minHeight = rowHeight, .maxHeight = rowHeight})
        .accessibilityLabel("Choose focus task")
        .accessibilityIdentifier("timer.task");
}

} // namespace orvane
