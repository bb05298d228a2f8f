/*
 * Dresses content in the windows' shared look: fields, cards, panels, choice tiles, small labels,
 * progress bars and colour dots. The framed ones work from the inside out, with any padding or
 * minimum size first, then the fill, then the outline on top, and that order decides how much area
 * the fill covers. Nothing here keeps state; each view is built afresh from its own fields and the
 * shared palette.
 */
#include "ui/design/OrvaneChrome.h"

#include "platform/foundation/Text.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Shape.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "ui/design/ColorFromHex.h"
#include "ui/design/OrvaneButtonStyles.h"
#include "ui/design/OrvaneFont.h"
#include "ui/design/OrvanePalette.h"

#include <algorithm>
#include <cmath>

namespace orvane {

using namespace platform::ui;

// The minimum height is set before the fill, so the fill covers the whole field and not only the
// line of text.
View OrvaneFieldModifier::body(const View& content) const {
    return content.font(OrvaneFont::regular14())
        .foreground(OrvanePalette::textPrimary())
        .padding(Edges::horizontal, 12)
        .frame({.minHeight = height})
        .background(RoundedRectangle(11).fill(OrvanePalette::fieldFill()))
        .overlay(RoundedRectangle(11).stroke(OrvanePalette::controlBorder(), 1));
}

View OrvaneCardModifier::body(const View& content) const {
    // Padding must come before the background; the other way round, the surface would hug the
    // content and leave the inset outside the card.
    return content.padding(padding.value_or(EdgeInsets{}))
        .background(RoundedRectangle(18).fill(OrvanePalette::surface()))
        .overlay(RoundedRectangle(18).stroke(OrvanePalette::border(), 1));
}

View OrvanePanelModifier::body(const View& content) const {
    // Elevation changes only the fill colour; outline and radius stay the same.
    return content.background(RoundedRectangle(18).fill(elevated ? OrvanePalette::surfaceRaised() : OrvanePalette::surface()))
        .overlay(RoundedRectangle(18).stroke(OrvanePalette::border(), 1));
}

// Disabled is tested before pressed, so a tile that is both draws at 0.4, not at 0.82 or the
// product of the two. Unlike the primary button, a press fades the whole tile, label included. The
// thicker outline of a selected tile is an overlay, so selecting it does not move the label.
View OrvaneSelectableTileStyle::makeBody(const ButtonConfiguration& c) const {
    View tile = c.label.foreground(OrvanePalette::textPrimary())
        .padding(EdgeInsets::symmetric(horizontalInset, 12))
        .frame({.maxWidth = infinity, .alignment = Alignment::leading()})
        .background(RoundedRectangle(12).fill(isSelected ? OrvanePalette::controlFillActive() : OrvanePalette::fieldFill()))
        .overlay(RoundedRectangle(12).stroke(isSelected ? OrvanePalette::selectionBorder() : OrvanePalette::border(), isSelected ? 1.5 : 1))
        .opacity(!c.isEnabled ? disabledButtonOpacity : c.isPressed ? 0.82 : 1)
        .contentShape(RoundedRectangle(12));
    return focusRing(tile, c, 12);
}

OrvaneSelectableTileStyle::operator ButtonStyle() const {
    // The copy includes isSelected, so a new selection needs a new style value.
    return ButtonStyle([style = *this](const ButtonConfiguration& c) { return style.makeBody(c); });
}

View OrvaneEyebrow::body() const {
    // It titles what follows it: assistive technology reads it as a heading.
    return Text(platform::text::uppercased(text)).font(OrvaneFont::semibold11()).tracking(1.3).foreground(color).accessibilityAddTraits(
        AccessibilityTrait::header);
}

// Limits the fraction to 0 through 1: 1.4 fills the bar and -0.2 leaves it empty. NaN fails the
// comparison with 0 and so takes the empty branch.
View OrvaneProgressBar::body() const {
    // NaN counts as no progress.
    double clamped = fraction > 0 ? std::min(fraction, 1.0) : 0;
    // Local copies let the closure below run at layout time without referring back to this object.
    Color fill = tint, back = track;
    return GeometryReader([clamped, fill, back](const GeometryProxy& proxy) {
               // The fill can be sized only here, where the offered width is known: a fraction of
               // 0.25 in a 200-point bar gives 50 points.
               return ZStack(Alignment::leading(), {
                                                       Capsule().fill(back),
                                                       Capsule().fill(fill).frame(clamped * proxy.size.width, proxy.size.height),
                                                   });
           })
        .frame({.height = height})
        .accessibilityHidden();
}

// Hidden from assistive technology, so the project has to be identified by something beside the
// dot.
View ProjectDot::body() const { return Circle().fill(colorFromHex(colorHex)).frame(size, size).accessibilityHidden(); }

} // namespace orvane
