#pragma once

#include "platform/foundation/Date.h"
#include "platform/ui/View.h"

#include <functional>

namespace orvane::platform::ui {

// Content built from the environment's wall clock and built again whenever the clock reaches the
// next whole multiple of `interval` seconds (every second: a ticking clock). Ticks come from the
// environment's run loop; without one, or with an interval that is not positive, it is built
// only when the tree is.
View TimelineView(double interval, std::function<View(platform::Date)> content);

// A periodic schedule from `start`: entries at `start`, `start + interval`, … The content is
// built with the latest entry that has begun (the clock's time while it is still before `start`)
// and built again when the next entry begins.
View TimelineView(platform::Date start, double interval, std::function<View(platform::Date)> content);

} // namespace orvane::platform::ui
