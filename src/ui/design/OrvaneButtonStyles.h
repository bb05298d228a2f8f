#pragma once

#include "platform/ui/Binding.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Context.h"
#include "platform/ui/View.h"

#include <optional>

namespace orvane {

// How the design system's buttons draw while disabled: faded whole, so a button that would do
// nothing never looks pressable.
inline constexpr double disabledButtonOpacity = 0.4;

// The filled button of a surface's main action: the label in bold on a rounded fill of `tint`,
// lighter while hovered (0.88) and pressed (0.76, which wins). The label is `foreground`, else
// `onAccent`. Disabled, it fades. Only the height has a minimum (42 points, 48 when large): a
// long label widens or wraps the button, never clips.
//   Button("Start Focus", start).buttonStyle(OrvanePrimaryButtonStyle{OrvanePalette::actionTint()})
struct OrvanePrimaryButtonStyle {
    enum class Size { compact, regular, large };

    platform::ui::Color tint;
    std::optional<platform::ui::Color> foreground{};
    Size size = Size::regular;

    platform::ui::View makeBody(const platform::ui::ButtonConfiguration& configuration) const;
    operator platform::ui::ButtonStyle() const;
};

// The quiet outlined button beside a primary one: the label in semibold `tint` on `controlFill`
// (`controlFillActive` while pressed) with a `controlBorder` outline; at least 38 points high,
// 40 when large. Disabled, it fades.
struct OrvaneSecondaryButtonStyle {
    platform::ui::Color tint;
    OrvanePrimaryButtonStyle::Size size = OrvanePrimaryButtonStyle::Size::regular;

    platform::ui::View makeBody(const platform::ui::ButtonConfiguration& configuration) const;
    operator platform::ui::ButtonStyle() const;
};

// The pointing hand over a clickable view that is not a button of these styles (the planting
// dial, the tree picker). Keeps `isHovered` equal to whether the pointer is over the view, pushes
// the hand once on entering and pops it once on leaving; a view that goes away under the pointer
// pops its hand and reports false, so the cursor stack always stays balanced.
struct OrvanePointingHandCursorModifier {
    platform::ui::Binding<bool> isHovered;

    platform::ui::View body(platform::ui::Context& context, const platform::ui::View& content) const;
};

} // namespace orvane
