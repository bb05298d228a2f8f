#pragma once

// The common face of the dashboard's two session pages until they get their own layouts: the
// presentation's eyebrow, headline and detail on the page background.

#include "platform/ui/View.h"
#include "ui/timer/FloatingTimerPresentation.h"

namespace orvane {

platform::ui::View focusSessionPage(const FloatingTimerPresentation& presentation);

} // namespace orvane
