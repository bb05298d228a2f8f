#pragma once

// Every modifier of a view value wraps the view's node in a node of its own.

#include "platform/ui/View.h"

#include <memory>
#include <utility>

namespace orvane::platform::ui::detail {

template <class N, class... Args> View wrapNode(const View& v, Args&&... args) {
    return View(std::make_shared<N>(v.node(), std::forward<Args>(args)...));
}

} // namespace orvane::platform::ui::detail
