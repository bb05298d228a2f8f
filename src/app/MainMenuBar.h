#pragma once

// The main menu drawn as a menu bar across the top of a window: "ORVANE", "Focus" and "Edit",
// each opening its items with the titles and enabling of the moment.

#include "platform/ui/View.h"

namespace orvane {

class AppDelegate;

platform::ui::View makeMenuBar(AppDelegate& delegate);

} // namespace orvane
