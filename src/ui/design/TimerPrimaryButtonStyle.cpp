/*
 * Styles a button's label as a filled, rounded control and adapts that drawing to the type the
 * button modifier takes.
 */
#include "ui/design/TimerPrimaryButtonStyle.h"

#include "platform/ui/Shape.h"
#include "ui/design/OrvaneButtonStyles.h"
#include "ui/design/OrvanePalette.h"

namespace orvane {

using namespace platform::ui;

View TimerPrimaryButtonStyle::makeBody(const ButtonConfiguration& c) const {
    double opacity = !c.isEnabled ? disabledButtonOpacity : c.isPressed ? 0.75 : 1;
    View body = c.label.font(Font::named("Figtree-Bold", 13))
                    .foreground(OrvanePalette::onAccent())
                    .padding(EdgeInsets::symmetric(14, 10))
                    .background(RoundedRectangle(12).fill(OrvanePalette::accentControl()))
                    .contentShape(RoundedRectangle(12))
                    .opacity(opacity);
    return focusRing(body, c, 12);
}

TimerPrimaryButtonStyle::operator ButtonStyle() const {
    // The closure holds a copy of the style, so a temporary, as in
    // buttonStyle(TimerPrimaryButtonStyle{}), may be gone when a button is drawn.
    return ButtonStyle([style = *this](const ButtonConfiguration& c) { return style.makeBody(c); });
}

} // namespace orvane
