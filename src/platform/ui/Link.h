#pragma once

#include "platform/ui/View.h"

#include <string>

namespace orvane::platform::ui {

// Tinted text that opens `url` through the environment's `openURL` when clicked; underlined and
// with a pointing hand while hovered.
View Link(std::string title, std::string url);

} // namespace orvane::platform::ui
