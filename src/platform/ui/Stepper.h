#pragma once

#include "platform/ui/Binding.h"
#include "platform/ui/View.h"

#include <functional>
#include <string>

namespace orvane::platform::ui {

// Up and down arrows that step `value` by `step` within `lower`…`upper` (a value outside is
// brought inside by the first step); each arrow is unavailable at its bound. Clicks on an arrow,
// Up/Down while focused and assistive technology's increment/decrement step it. The title leads
// unless `.labelsHidden()`.
View Stepper(std::string title, Binding<int> value, int lower, int upper, int step = 1);
// Arrows that call back; the caller keeps the value (and says which arrows are available).
View Stepper(std::string title, std::function<void()> onIncrement, std::function<void()> onDecrement, bool canIncrement = true,
             bool canDecrement = true);

} // namespace orvane::platform::ui
