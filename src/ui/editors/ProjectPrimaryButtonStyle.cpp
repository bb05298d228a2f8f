#include "ui/editors/ProjectPrimaryButtonStyle.h"

#include "platform/ui/Shape.h"
#include "ui/design/OrvanePalette.h"

namespace orvane {

using namespace platform::ui;

namespace {

// Half, the look a project that cannot be saved yet has always had.
constexpr double disabledOpacity = 0.5;

// The label colour stays dark on the accent in both appearances.
const Color& labelColor() {
    static const Color color = Color::rgb(0.08, 0.11, 0.07);
    return color;
}

} // namespace

View ProjectPrimaryButtonStyle::makeBody(const ButtonConfiguration& c) const {
    View body = c.label.font(Font::named("Figtree-Bold", 14))
                    .foreground(labelColor())
                    .padding(EdgeInsets::symmetric(16, 13))
                    .background(RoundedRectangle(12).fill(OrvanePalette::moss().opacity(c.isPressed ? 0.75 : 1)))
                    .contentShape(RoundedRectangle(12))
                    .opacity(!c.isEnabled ? disabledOpacity : c.isPressed ? 0.9 : 1);
    return focusRing(body, c, 12);
}

ProjectPrimaryButtonStyle::operator ButtonStyle() const {
    return ButtonStyle([style = *this](const ButtonConfiguration& c) { return style.makeBody(c); });
}

} // namespace orvane
