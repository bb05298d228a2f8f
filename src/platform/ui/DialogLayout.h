#pragma once

#include "platform/ui/View.h"

namespace orvane::platform::ui {

// The buttons of a dialog: side by side at one width, the width the longest label needs (wider
// when the dialog offers more room); stacked at the full width when they do not fit side by side.
View DialogButtons(ViewList buttons, double spacing = 8);

// A dialog's column: as wide as its last item (its buttons) needs side by side, within `minWidth`
// and `maxWidth`; every item is offered that width (texts wrap in it) and centred in it.
View DialogColumn(ViewList items, double minWidth, double maxWidth, double spacing = 8);

} // namespace orvane::platform::ui
