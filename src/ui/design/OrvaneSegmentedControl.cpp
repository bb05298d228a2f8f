/*
 * Draws a row of buttons on a rounded track from plain segment data. The typed control in the
 * header reduces its options to text, a selected flag and a callback, so nothing here depends on
 * the value type. No state is kept: a press runs the callback, and the highlight moves once the
 * row is built again with new flags.
 */
#include "ui/design/OrvaneSegmentedControl.h"

#include "platform/ui/Button.h"
#include "platform/ui/Shape.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "ui/design/OrvanePalette.h"

namespace orvane {

using namespace platform::ui;

namespace {

View segment(const OrvaneSegment& s) {
    std::vector<View> lines{Text(s.title).font(Font::named(s.isSelected ? "Figtree-Bold" : "Figtree-SemiBold", 13)).foreground(OrvanePalette::textPrimary())};
    if (s.detail) lines.push_back(Text(*s.detail).font(Font::named("Figtree-Regular", 11)).foreground(OrvanePalette::textSecondary()));
    // The unlimited maximum width lets the segments share the row equally. The content shape makes
    // the whole tile clickable, even where an unselected fill is clear.
    View label = VStack(HorizontalAlignment::center, 1, ViewList(std::move(lines)))
                     .lineLimit(1)
                     .minimumScaleFactor(0.8)
                     .frame({.maxWidth = infinity, .minHeight = s.detail ? 40.0 : 30.0})
                     .padding(Edges::horizontal, 10)
                     .background(RoundedRectangle(9).fill(s.isSelected ? OrvanePalette::surface() : Color::clear()))
                     .shadow(s.isSelected ? Color::black().opacity(0.1) : Color::clear(), 1.5, 0, 1)
                     .contentShape(RoundedRectangle(9));
    View button = Button(label, s.select).help(s.title);
    // Weight, fill and shadow are only visual; this trait tells assistive technology which segment
    // is chosen.
    if (s.isSelected) button = button.accessibilityAddTraits(AccessibilityTrait::selected);
    return button.buttonStyle(ButtonStyle::plain());
}

} // namespace

View orvaneSegmentedControl(const std::vector<OrvaneSegment>& segments, const std::string& accessibilityLabel) {
    std::vector<View> row;
    row.reserve(segments.size());
    for (const auto& s : segments) row.push_back(segment(s));
    return HStack(VerticalAlignment::center, 4, ViewList(std::move(row)))
        .padding(4)
        .background(RoundedRectangle(12).fill(OrvanePalette::controlFill()))
        .accessibilityElement(AccessibilityChildren::contain)
        .accessibilityLabel(accessibilityLabel);
}

} // namespace orvane
