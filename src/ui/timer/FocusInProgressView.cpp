#include "ui/timer/FocusInProgressView.h"

#include "session/FocusAppController.h"
#include "ui/timer/FocusSessionPage.h"

namespace orvane {

using namespace platform::ui;

View FocusInProgressView::body(Context& context) const {
    context.observe(controller.objectWillChange);
    return focusSessionPage(FloatingTimerPresentation::make(controller, context.clock().now(), false));
}

} // namespace orvane
