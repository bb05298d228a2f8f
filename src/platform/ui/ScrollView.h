#pragma once

#include "platform/ui/View.h"
#include "platform/ui/ViewID.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace orvane::platform::ui {

namespace detail {
class GraphState;
}
class Invalidator;

// Content that may be larger than the view: offered unlimited length along the scrolled axes,
// clipped to the view and moved by the scroll wheel. The offset stays within the content (a
// view whose content fits does not scroll, and leaves the wheel to the views around it). Content
// narrower than the view is centred across the scrolled axis. Shape it with
// `.scrollIndicators(…)`, `.scrollDisabled()` and `.defaultScrollAnchor(UnitPoint::bottom())`
// (starts at the end).
View ScrollView(View content);  // vertical
View ScrollView(Axis axis, View content);
View ScrollView(bool horizontal, bool vertical, View content);
// A vertical scroll view that lays its content out as a plain frame of its size would (its spacers
// open up, its flexible parts grow or give way), and scrolls only content that cannot be brought
// into its height, which then keeps its own height.
View FillingScrollView(View content);

// Scrolls the scroll views of a reader's content.
class ScrollViewProxy {
public:
    ScrollViewProxy() = default;
    ScrollViewProxy(detail::GraphState* graph, std::weak_ptr<const Invalidator> alive, std::uint64_t reader)
        : graph_(graph), alive_(std::move(alive)), reader_(reader) {}

    // Scrolls the scroll view around the view with `id` (below the reader) so that the view's
    // `anchor` point lines up with the same point of the scroll view; without an anchor, just
    // far enough to show it. Inside `withAnimation` it glides there. Applied after the next
    // layout, so it works from `onAppear` and right after a change that adds the view.
    void scrollTo(const ViewID& id, std::optional<UnitPoint> anchor = std::nullopt) const;

private:
    detail::GraphState* graph_ = nullptr;
    std::weak_ptr<const Invalidator> alive_;
    std::uint64_t reader_ = 0;
};

View ScrollViewReader(std::function<View(ScrollViewProxy)> content);

} // namespace orvane::platform::ui
