/*
 * Wraps a row's content in a padded, filled face and makes that face the label of a plain button.
 * The button's hover handler writes `isHovered`, which the fill is chosen from when the body is
 * built.
 */
#include "ui/dashboard/DashboardNavigationRowChrome.h"

#include "platform/ui/Button.h"
#include "platform/ui/Shape.h"
#include "ui/design/OrvanePalette.h"

namespace orvane {

using namespace platform::ui;

View DashboardNavigationRowChrome::body(const View& content) const {
    Color fill = isSelected ? OrvanePalette::selectionFill() : isHovered.get() ? OrvanePalette::textPrimary().opacity(0.05) : Color::clear();
    View face = content.padding(Edges::horizontal, horizontalInset)
                    .frame({.maxWidth = infinity, .minHeight = height, .maxHeight = height, .alignment = Alignment::leading()})
                    .background(RoundedRectangle(cornerRadius).fill(fill))
                    .contentShape(RoundedRectangle(cornerRadius));
    // The handler runs after this method has returned, so it holds its own state handle and not
    // `this`.
    auto hovered = isHovered;
    View row = Button(face, action)
                   .buttonStyle(ButtonStyle::plain())
                   .onHover([hovered](bool inside) { hovered.set(inside); })
                   .accessibilityAddTraits(AccessibilityTrait::tab);
    return isSelected ? row.accessibilityAddTraits(AccessibilityTrait::selected) : row;
}

} // namespace orvane
