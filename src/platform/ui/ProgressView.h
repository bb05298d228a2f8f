#pragma once

#include "platform/ui/View.h"

namespace orvane::platform::ui {

// A spinning indicator of work in progress (still under reduce motion); sized by `.controlSize`.
View ProgressView();
// A bar filled to `fraction` (0…1; outside values are held to it, NaN is empty).
View ProgressView(double fraction);

} // namespace orvane::platform::ui
