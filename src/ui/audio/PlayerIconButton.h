#pragma once

#include "platform/ui/View.h"

#include <functional>

namespace orvane {

// A player's small control (play, pause, stop, open): a symbol the label names for assistive
// technology.
platform::ui::View playerIconButton(const char* symbol, const char* label, std::function<void()> action);

} // namespace orvane
