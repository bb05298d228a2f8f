#pragma once

// The few timer controls the small timer surfaces share: the controller's status, Start, and
// Pause (or Resume) and Cancel while a session exists.

#include "platform/ui/View.h"

#include <string>

namespace orvane {

class FocusAppController;

platform::ui::View TimerQuickControls(FocusAppController& controller, const std::string& statusIdentifier);

} // namespace orvane
