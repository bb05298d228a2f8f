/*
 * Draws one button per dashboard world section and writes the pressed section through the
 * selection binding. The binding is read for each segment, so the highlight follows the bound
 * value rather than a state of its own; onMap chooses the colour set for the track and the
 * segments.
 */
#include "ui/dashboard/WorldSectionSwitch.h"

#include "platform/ui/Button.h"
#include "platform/ui/Shape.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "ui/design/OrvanePalette.h"

namespace orvane {

using namespace platform::ui;

// Over the map the two fixed colours swap: the selected segment is dark on cream, the other cream
// on the bare track.
WorldSectionSwitch::SegmentColors WorldSectionSwitch::segmentColors(bool onMap, bool isSelected) {
    if (onMap) {
        const Color& night = OrvanePalette::fixedInk();
        const Color& cream = OrvanePalette::fixedCream();
        return isSelected ? SegmentColors{night, cream} : SegmentColors{cream, Color::clear()};
    }
    return isSelected ? SegmentColors{OrvanePalette::textPrimary(), OrvanePalette::surface()}
                      : SegmentColors{OrvanePalette::textSecondary(), Color::clear()};
}

Color WorldSectionSwitch::trackColor(bool onMap) {
    return onMap ? OrvanePalette::fixedInk().opacity(0.55) : OrvanePalette::surfaceRaised();
}

View WorldSectionSwitch::body() const {
    std::vector<View> segments;
    for (DashboardWorldSection section : allDashboardWorldSections) {
        const bool isSelected = selection.get() == section;
        const SegmentColors colors = segmentColors(onMap, isSelected);
        View face = Text(std::string(segmentLabel(section)))
                        .font(Font::named("Figtree-SemiBold", 13))
                        .foreground(colors.text)
                        .padding(Edges::horizontal, 16)
                        .frame({.height = 34})
                        .background(RoundedRectangle(9).fill(colors.background))
                        .contentShape(RoundedRectangle(9));
        // The handler gets its own copy of the binding, so it does not depend on this view value
        // still existing.
        auto binding = selection;
        // The switch changes the page at once: no animation between the two views.
        View segment = Button(face, [binding, section] { binding.set(section); }).buttonStyle(ButtonStyle::plain());
        // Selection is otherwise shown by colour alone, so the trait tells assistive technology
        // which view is open.
        segments.push_back(isSelected ? segment.accessibilityAddTraits(AccessibilityTrait::selected) : segment);
    }
    return HStack(VerticalAlignment::center, 4, ViewList(std::move(segments)))
        .padding(4)
        .background(RoundedRectangle(12).fill(trackColor(onMap)))
        .accessibilityElement(AccessibilityChildren::contain)
        .accessibilityLabel("World view");
}

} // namespace orvane
