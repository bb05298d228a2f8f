#pragma once

#include "platform/ui/Alignment.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewID.h"

#include <cstddef>
#include <functional>

namespace orvane::platform::ui {

// The rows of a lazy list: how many there are, the stable id of each, and how to build one.
// Only the rows in and near the visible part of the scroll view around the list are built, when
// they come near; the others cost their height and nothing else.
struct LazyRows {
    std::size_t count = 0;
    // Ids stay with their rows when rows are added, removed or moved: a row's state and its
    // measured height follow its id.
    std::function<ViewID(std::size_t index)> id;
    std::function<View(std::size_t index)> build;
    // A row's height until it is first built and measured (none: 44 points). Measured heights
    // are remembered by id for as long as the list is built at the same width.
    std::function<double(std::size_t index)> estimatedHeight;
};

// A vertical list as wide as it is offered, whose rows are built only as they scroll into view
// (and half a screen before), in a scroll view (the window's area elsewhere). Rows are offered
// the list's width, placed `spacing` apart and aligned by `alignment`. A row that is not built
// cannot be found by a ScrollViewReader's `scrollTo`, nor by assistive technology.
View LazyVList(LazyRows rows, HorizontalAlignment alignment = HorizontalAlignment::leading, double spacing = 0);

} // namespace orvane::platform::ui
