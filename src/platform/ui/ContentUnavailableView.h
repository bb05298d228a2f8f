#pragma once

#include "platform/ui/View.h"

#include <string>

namespace orvane::platform::ui {

// What an empty list or pane shows instead: a large symbol, a bold title and a description
// below it, centred in all the space it is offered. The title takes the environment's
// foreground, the symbol and the description the secondary colour. Reads as one element.
View ContentUnavailableView(std::string title, std::string systemImage, std::string description);

} // namespace orvane::platform::ui
