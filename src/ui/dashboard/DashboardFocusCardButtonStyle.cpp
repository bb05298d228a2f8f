/*
 * Dresses a button's label in font, colour, fill and hit shape, then passes it to the shared focus
 * ring with the same corner radius of 10.
 */
#include "ui/dashboard/DashboardFocusCardButtonStyle.h"

#include "platform/ui/Shape.h"
#include "ui/design/OrvanePalette.h"

namespace orvane {

using namespace platform::ui;

View DashboardFocusCardButtonStyle::makeBody(const ButtonConfiguration& c) const {
    View body = c.label.font(Font::named("Figtree-SemiBold", 13))
                    .foreground(OrvanePalette::fixedCream())
                    .padding(Edges::horizontal, isCompact ? 8 : 10)
                    .frame({.height = 36})
                    .background(RoundedRectangle(10).fill(OrvanePalette::fixedCream().opacity(c.isPressed ? 0.24 : 0.14)))
                    .contentShape(RoundedRectangle(10));
    return focusRing(body, c, 10);
}

DashboardFocusCardButtonStyle::operator ButtonStyle() const {
    // Captures a copy of the style, so the returned ButtonStyle can outlive the object it was made
    // from.
    return ButtonStyle([style = *this](const ButtonConfiguration& c) { return style.makeBody(c); });
}

} // namespace orvane
