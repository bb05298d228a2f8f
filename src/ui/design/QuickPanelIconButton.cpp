/*
 * Builds a plain button around a symbol tile, in one of two colour schemes.
 */
#include "ui/design/QuickPanelIconButton.h"

#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Shape.h"
#include "ui/design/OrvanePalette.h"

namespace orvane {

using namespace platform::ui;

View QuickPanelIconButton::body() const {
    // The cream is the same in every appearance, so the dark variant suits a fill that does not
    // follow the theme; the colours of the other variant change with it.
    View face = Image::symbol(systemImage)
                    .font(Font::system(13, FontWeight::medium))
                    .foreground(onDark ? OrvanePalette::fixedCream() : OrvanePalette::textSecondary())
                    .frame(30, 30)
                    .background(RoundedRectangle(8).fill(onDark ? OrvanePalette::fixedCream().opacity(0.12) : OrvanePalette::controlFill()))
                    .contentShape(RoundedRectangle(8));
    return Button(face, action).buttonStyle(ButtonStyle::plain()).help(label).accessibilityLabel(label);
}

} // namespace orvane
