/*
 * Works out where a popup goes relative to its anchor. popupFrame places it on the asked edge,
 * tries the opposite edge if it overruns the bounds there, and last clamps both axes, so the flip
 * is judged on the unclamped frame.
 */
#include "platform/display/PopupPlacement.h"

#include <algorithm>

namespace orvane::platform::display {

namespace {

// y grows upward, so below subtracts the gap and the popup's height from the anchor's low edge:
// minY 50, gap 4 and height 100 give y -54.
Rect placeOn(PopupEdge edge, const Rect& a, Size size, double gap) {
    switch (edge) {
    case PopupEdge::below: return {a.midX() - size.width / 2, a.minY() - gap - size.height, size.width, size.height};
    case PopupEdge::above: return {a.midX() - size.width / 2, a.maxY() + gap, size.width, size.height};
    case PopupEdge::left: return {a.minX() - gap - size.width, a.midY() - size.height / 2, size.width, size.height};
    case PopupEdge::right: return {a.maxX() + gap, a.midY() - size.height / 2, size.width, size.height};
    }
    return {};
}

PopupEdge opposite(PopupEdge edge) {
    switch (edge) {
    case PopupEdge::below: return PopupEdge::above;
    case PopupEdge::above: return PopupEdge::below;
    case PopupEdge::left: return PopupEdge::right;
    case PopupEdge::right: return PopupEdge::left;
    }
    return edge;
}

// Whether the popup fits on the side of the anchor it was placed on.
bool fitsAcross(PopupEdge edge, const Rect& frame, const Rect& bounds) {
    switch (edge) {
    case PopupEdge::below: return frame.minY() >= bounds.minY();
    case PopupEdge::above: return frame.maxY() <= bounds.maxY();
    case PopupEdge::left: return frame.minX() >= bounds.minX();
    case PopupEdge::right: return frame.maxX() <= bounds.maxX();
    }
    return true;
}

// With bounds 0 to 100, origin 90 and length 30 give 70. The max is applied last so that lo wins
// when hi - length falls under it.
double clampAxis(double origin, double length, double lo, double hi) {
    // A popup larger than the bounds keeps its low edge inside them.
    return std::max(lo, std::min(origin, hi - length));
}

} // namespace

Rect popupFrame(const PopupAnchor& anchor, Size size, const std::optional<Rect>& visibleFrame) {
    Rect frame = placeOn(anchor.edge, anchor.rect, size, anchor.gap);
    if (!visibleFrame) return frame;
    const Rect& bounds = *visibleFrame;
    if (!fitsAcross(anchor.edge, frame, bounds)) {
        Rect flipped = placeOn(opposite(anchor.edge), anchor.rect, size, anchor.gap);
        // When neither side has room the asked edge stays, and the clamp below may then move the
        // popup over its anchor.
        if (fitsAcross(opposite(anchor.edge), flipped, bounds)) frame = flipped;
    }
    frame.x = clampAxis(frame.x, frame.width, bounds.minX(), bounds.maxX());
    frame.y = clampAxis(frame.y, frame.height, bounds.minY(), bounds.maxY());
    return frame;
}

} // namespace orvane::platform::display
