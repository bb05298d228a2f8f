/*
 * Draws the swatches and the custom well around one comparison: the caller's text becomes an
 * effective hex, each preset is checked against it, and the well is marked when none matches. Both
 * kinds of control write to the same binding, so a choice shows as a moved ring once the view is
 * built again from the new text.
 */
#include "ui/editors/ProjectColorPickerView.h"

#include "platform/ui/Button.h"
#include "platform/ui/ColorWell.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Shape.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "ui/design/ColorFromHex.h"
#include "ui/design/OrvanePalette.h"
#include "ui/editors/ProjectColorPreset.h"

#include <algorithm>
#include <vector>

namespace orvane {

using namespace platform::ui;

namespace {

// An unmarked control gets a clear ring instead of none, so that marking it changes a colour and
// not the structure of the view.
Color ring(bool marked) { return marked ? OrvanePalette::moss() : Color::clear(); }

} // namespace

View ProjectColorPickerView::body() const {
    std::string effective = effectiveProjectColorHex(selectedHex.get());
    const auto& presets = ProjectColorPreset::all();
    // Matching is by exact text against the upper-case hexes of the list. A text that is no colour
    // becomes #4F8EF7, which is no preset, so the custom well then carries the ring.
    bool custom = std::none_of(presets.begin(), presets.end(), [&](const ProjectColorPreset& p) { return p.hex == effective; });
    Binding<std::string> bound = selectedHex;

    std::vector<View> cells;
    for (const ProjectColorPreset& preset : presets) {
        bool selected = preset.hex == effective;
        std::string hex = preset.hex;
        View cell = Button(Circle().fill(colorFromHex(preset.hex)).frame(28, 28).padding(4).overlay(Circle().stroke(ring(selected), 2)),
                           [bound, hex] { bound.set(hex); })
                        .buttonStyle(ButtonStyle::plain())
                        .help(preset.name)
                        .accessibilityLabel(preset.name + " project color")
                        .accessibilityValue(selected ? "Selected" : "Not selected");
        cells.push_back(selected ? cell.accessibilityAddTraits(AccessibilityTrait::selected) : cell);
    }

    Binding<RGBA> picked([effective] { return nsColorFromHex(effective); }, [bound](RGBA c) { bound.set(hexFromColor(c)); });
    // Red stands at both ends so that the wheel closes without a seam.
    AngularGradient wheel{Gradient::evenly({Color::rgb(1, 0, 0), Color::rgb(1, 1, 0), Color::rgb(0, 1, 0), Color::rgb(0, 1, 1), Color::rgb(0, 0, 1),
                                            Color::rgb(0.5, 0, 1), Color::rgb(1, 0, 0)}),
                          UnitPoint::center(), Angle::degrees(0), Angle::degrees(360)};
    // The wheel and the ring are only decoration over the well: they take no clicks and are hidden
    // from accessibility, so both reach the ColorWell underneath.
    cells.push_back(ZStack({
                               ColorWell("Custom color", picked).labelsHidden().frame(36, 36).accessibilityLabel("Custom project color"),
                               Circle().fill(wheel).frame(28, 28).allowsHitTesting(false).accessibilityHidden(),
                           })
                        .overlay(Circle().stroke(ring(custom), 2).allowsHitTesting(false).accessibilityHidden())
                        .help("Custom color"));

    return VStack(HorizontalAlignment::leading, 12, {
                                                        Text("Color"),
                                                        LazyVGrid({GridItem::adaptive(36).withSpacing(8)}, ViewList(std::move(cells)), 8)
                                                            .accessibilityElement(AccessibilityChildren::contain)
                                                            .accessibilityLabel("Color"),
                                                    });
}

} // namespace orvane
