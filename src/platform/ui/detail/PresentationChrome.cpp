// The look of presentations and where they go.

#include "platform/ui/Path.h"
#include "platform/ui/Shape.h"
#include "platform/ui/detail/ControlPalette.h"
#include "platform/ui/detail/Presentations.h"

#include <algorithm>
#include <cmath>

namespace orvane::platform::ui::detail {

namespace {

// Both the depth bubblePath takes off the bubble's body and the padding presentationChrome adds on
// that side; the two must stay equal or the content runs into the arrow.
constexpr double arrowHeight = 8;
constexpr double arrowWidth = 18;
constexpr double bubbleRadius = 10;
// Kept free along each side of the bounds: bounds from 0 to 800 leave room from 6 to 794.
constexpr double screenMargin = 6;

// The side of the bubble that faces the anchor.
Edges facing(Edges edge) {
    if (edge == Edges::bottom) return Edges::top;
    if (edge == Edges::top) return Edges::bottom;
    if (edge == Edges::leading) return Edges::trailing;
    // Reached for trailing, and for any value that is not exactly one of the three above.
    return Edges::leading;
}

// A rounded outline with an arrow on one side, in one stroke.
Path bubblePath(const Rect& r, Edges arrowSide, double arrow) {
    // `b` is the body, without the strip the arrow needs; `r` stays the full rectangle, and the
    // arrow's tip lies on its edge.
    Rect b = r;
    if (arrowSide == Edges::top) b = Rect(r.x, r.y + arrowHeight, r.width, r.height - arrowHeight);
    if (arrowSide == Edges::bottom) b = Rect(r.x, r.y, r.width, r.height - arrowHeight);
    if (arrowSide == Edges::leading) b = Rect(r.x + arrowHeight, r.y, r.width - arrowHeight, r.height);
    if (arrowSide == Edges::trailing) b = Rect(r.x, r.y, r.width - arrowHeight, r.height);
    // Held to half of the shorter side so that opposite corners don't overlap: a body 200 by 12
    // gets a radius of 6.
    double rad = std::min({bubbleRadius, b.width / 2, b.height / 2});
    auto along = [&](double from, double to) {
        double half = arrowWidth / 2;
        // Turns the fraction `arrow` into the tip's position, held far enough from the ends for
        // the arrow's base to clear the rounded corners. On a side from 0 to 200 with radius 10
        // the tip stays between 19 and 181, so a fraction of 0.05 gives 19 instead of 10.
        return std::clamp(from + (to - from) * arrow, std::min(from, to) + rad + half, std::max(from, to) - rad - half);
    };
    Path p;
    // The outline runs clockwise from the end of the top left corner. The bottom and leading sides
    // are therefore walked backwards, and their arrow's base points come in the opposite order to
    // those of the top and trailing sides.
    p.moveTo({b.minX() + rad, b.minY()});
    if (arrowSide == Edges::top) {
        double x = along(b.minX(), b.maxX());
        p.lineTo({x - arrowWidth / 2, b.minY()});
        p.lineTo({x, r.minY()});
        p.lineTo({x + arrowWidth / 2, b.minY()});
    }
    p.lineTo({b.maxX() - rad, b.minY()});
    p.addArc({b.maxX() - rad, b.minY() + rad}, rad, Angle::degrees(-90), Angle::degrees(0));
    if (arrowSide == Edges::trailing) {
        double y = along(b.minY(), b.maxY());
        p.lineTo({b.maxX(), y - arrowWidth / 2});
        p.lineTo({r.maxX(), y});
        p.lineTo({b.maxX(), y + arrowWidth / 2});
    }
    p.lineTo({b.maxX(), b.maxY() - rad});
    p.addArc({b.maxX() - rad, b.maxY() - rad}, rad, Angle::degrees(0), Angle::degrees(90));
    if (arrowSide == Edges::bottom) {
        double x = along(b.minX(), b.maxX());
        p.lineTo({x + arrowWidth / 2, b.maxY()});
        p.lineTo({x, r.maxY()});
        p.lineTo({x - arrowWidth / 2, b.maxY()});
    }
    p.lineTo({b.minX() + rad, b.maxY()});
    p.addArc({b.minX() + rad, b.maxY() - rad}, rad, Angle::degrees(90), Angle::degrees(180));
    if (arrowSide == Edges::leading) {
        double y = along(b.minY(), b.maxY());
        p.lineTo({b.minX(), y + arrowWidth / 2});
        p.lineTo({r.minX(), y});
        p.lineTo({b.minX(), y - arrowWidth / 2});
    }
    p.lineTo({b.minX(), b.minY() + rad});
    p.addArc({b.minX() + rad, b.minY() + rad}, rad, Angle::degrees(180), Angle::degrees(270));
    p.close();
    return p;
}

} // namespace

// Wraps the content from the inside out: padding comes before the background so that the panel
// covers it, then the border goes on top and the shadow around the whole. `edge` and `arrow`
// matter to popovers only, and should be the ones placePresentation settled on.
View presentationChrome(PresentationKind kind, const View& content, Edges edge, double arrow, bool fillsOwnWindow) {
    // A dialog window is the panel itself: painted to its corners, so no corner shows the
    // window's own background, and framed (by the window manager, or by its border where none is).
    if (fillsOwnWindow && (kind == PresentationKind::alert || kind == PresentationKind::sheet))
        return content.background(Rectangle().fill(ControlPalette::panel())).overlay(Rectangle().strokeBorder(ControlPalette::panelBorder(), 1));
    switch (kind) {
    case PresentationKind::menu:
        return content.padding(EdgeInsets{5, 0, 5, 0})
            .background(RoundedRectangle(8).fill(ControlPalette::panel()))
            .overlay(RoundedRectangle(8).strokeBorder(ControlPalette::panelBorder(), 1))
            .shadow(ControlPalette::shadow(), 12, 0, 5);
    case PresentationKind::popover: {
        Edges side = facing(edge);
        // The side and the fraction are captured by value, because the shape may ask for its path
        // after this function has returned.
        Shape bubble = Shape::custom([side, arrow](const Rect& r) { return bubblePath(r, side, arrow); });
        // This padding is part of the size measured for the popover, so the frame that
        // placePresentation returns includes the arrow.
        return content.padding(side, arrowHeight)
            .background(bubble.fill(ControlPalette::panel()))
            .overlay(bubble.stroke(ControlPalette::panelBorder(), 1))
            .shadow(ControlPalette::shadow(), 14, 0, 5);
    }
    case PresentationKind::tooltip:
        return content.font(Font::system(11))
            .foreground(ControlPalette::label())
            .padding(EdgeInsets{4, 7, 4, 7})
            .background(RoundedRectangle(5).fill(ControlPalette::panel()))
            .overlay(RoundedRectangle(5).strokeBorder(ControlPalette::panelBorder(), 1))
            .shadow(ControlPalette::shadow(), 4, 0, 2);
    case PresentationKind::alert:
        return content.background(RoundedRectangle(12).fill(ControlPalette::panel()))
            .overlay(RoundedRectangle(12).strokeBorder(ControlPalette::panelBorder(), 1))
            .shadow(ControlPalette::shadow(), 20, 0, 8);
    case PresentationKind::sheet:
        return content.background(RoundedRectangle(10).fill(ControlPalette::panel()))
            .overlay(RoundedRectangle(10).strokeBorder(ControlPalette::panelBorder(), 1))
            .shadow(ControlPalette::shadow(), 20, 0, 8);
    }
    return content;
}

// Finds a frame in the same coordinates as `anchor` and `bounds`. Alerts and sheets ignore the
// anchor and leave the edge and arrow at their defaults. The other kinds go beside the anchor,
// change to the opposite side when only that one has space, and are then pushed inside the
// margins.
Placement placePresentation(PresentationKind kind, const Rect& anchor, Edges preferred, Size size, const Rect& bounds) {
    Placement p;
    Rect room = bounds.insetBy(screenMargin, screenMargin);
    // Larger content is cut to the room, so the caller has to lay it out again at the frame's
    // size. The inner max keeps the size from going negative in bounds narrower than both margins.
    double w = std::min(size.width, std::max(0.0, room.width));
    double h = std::min(size.height, std::max(0.0, room.height));
    // The upper limit is never below the lower one, as std::clamp requires, even when the room has
    // a negative width.
    auto clampX = [&](double x) { return std::clamp(x, room.minX(), std::max(room.minX(), room.maxX() - w)); };
    auto clampY = [&](double y) { return std::clamp(y, room.minY(), std::max(room.minY(), room.maxY() - h)); };

    if (kind == PresentationKind::alert || kind == PresentationKind::sheet) {
        // An alert is centred. A sheet hangs 40 below the top, or is centred when that is higher
        // up: in bounds 600 high, a sheet of 400 starts at 40 and one of 560 at 20.
        double y = kind == PresentationKind::alert ? bounds.midY() - h / 2 : bounds.minY() + std::min(40.0, std::max(0.0, (bounds.height - h) / 2));
        p.frame = Rect(clampX(bounds.midX() - w / 2), clampY(y), w, h);
        return p;
    }
    // A popover needs no gap, since its arrow already fills the distance between its body and the
    // anchor.
    double gap = kind == PresentationKind::tooltip ? 16 : kind == PresentationKind::menu ? 2 : 0;
    Edges edge = preferred;
    bool vertical = edge == Edges::top || edge == Edges::bottom;
    if (vertical) {
        double below = room.maxY() - (anchor.maxY() + gap), above = (anchor.minY() - gap) - room.minY();
        // With room from 6 to 594, an anchor from 500 to 520 and a menu 100 high, 72 is left below
        // and 492 above, so the menu opens upwards at 398. When neither side is large enough the
        // preferred one stays, and clampY may push the frame over the anchor.
        if (edge == Edges::bottom && below < h && above >= h) edge = Edges::top;
        else if (edge == Edges::top && above < h && below >= h) edge = Edges::bottom;
        double y = edge == Edges::bottom ? anchor.maxY() + gap : anchor.minY() - gap - h;
        // Menus open along their button's leading edge, the others centred on the anchor.
        double x = kind == PresentationKind::popover ? anchor.midX() - w / 2 : anchor.minX();
        p.frame = Rect(clampX(x), clampY(y), w, h);
        // Measured from the clamped frame, so the arrow still points at the anchor after a shift.
        // A popover 200 wide around an anchor centred at 40 moves from -60 to 6, and its arrow
        // goes to 34 / 200 = 0.17 instead of the middle.
        p.arrow = w > 0 ? std::clamp((anchor.midX() - p.frame.x) / w, 0.0, 1.0) : 0.5;
    } else {
        double right = room.maxX() - (anchor.maxX() + gap), left = (anchor.minX() - gap) - room.minX();
        if (edge == Edges::trailing && right < w && left >= w) edge = Edges::leading;
        else if (edge == Edges::leading && left < w && right >= w) edge = Edges::trailing;
        // The same scheme turned sideways, with the frame centred on the anchor's height and the
        // arrow's fraction running from top to bottom.
        double x = edge == Edges::trailing ? anchor.maxX() + gap : anchor.minX() - gap - w;
        p.frame = Rect(clampX(x), clampY(anchor.midY() - h / 2), w, h);
        p.arrow = h > 0 ? std::clamp((anchor.midY() - p.frame.y) / h, 0.0, 1.0) : 0.5;
    }
    // The edge after any change of side, which decides where the chrome draws the arrow.
    p.edge = edge;
    return p;
}

} // namespace orvane::platform::ui::detail
