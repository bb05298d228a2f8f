/*
 * Lays out one button above empty space; its icon and label follow the presentation, and it is
 * given `onClose` in both.
 */
#include "tasks/TaskPickerView.h"

#include "platform/ui/Stack.h"
#include "ui/timer/QuickPanelIconButton.h"

namespace orvane {

using namespace platform::ui;

View TaskPickerView::body(Context&) const {
    bool popover = presentation == Presentation::popover;
    return VStack({HStack({QuickPanelIconButton{popover ? "xmark" : "chevron.left", popover ? "Close" : "Back to timer", false, onClose}, Spacer()}),
                   Spacer()})
        .padding(18);
}

} // namespace orvane
