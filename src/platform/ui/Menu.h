#pragma once

#include "platform/ui/MenuItem.h"
#include "platform/ui/View.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orvane::platform::ui {

// A button that opens a pop-up menu of `items` under itself on a press (or Space, Return, Up or
// Down while it holds the focus). In the menu, Up/Down move the highlight over the choosable
// items, Return or Space chooses, a typed letter jumps to the next item starting with it, Escape
// or a click outside closes it. Choosing closes the menu, then runs the item's action.
// `.menuStyle(.borderlessButton)` shows the label alone (program-drawn faces).
View Menu(std::string title, std::vector<MenuItem> items);
View Menu(View label, std::vector<MenuItem> items);

} // namespace orvane::platform::ui
