#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/View.h"

#include <optional>
#include <string>

namespace orvane {

// The shared chrome of the program's windows. Shapes are continuous-corner rounded rectangles;
// outlines are 1-point strokes centred on the edge.

// A text field (or a control like it) as the program's field: Figtree 14 in `textPrimary`, 12
// points in from the sides, at least `height` high, on `fieldFill` with a `controlBorder` outline
// (radius 11). Give the field the plain text-field style; the chrome draws the frame.
struct OrvaneFieldModifier {
    double height;
    platform::ui::View body(const platform::ui::View& content) const;
};

// A card: the content inset by `padding` (none: not at all, so it touches the edge) on `surface`
// with a `border` outline, radius 18.
struct OrvaneCardModifier {
    std::optional<platform::ui::EdgeInsets> padding{};
    platform::ui::View body(const platform::ui::View& content) const;
};

// Panel chrome without padding: `surfaceRaised` when elevated, else `surface`, with a `border`
// outline, radius 18.
struct OrvanePanelModifier {
    bool elevated = false;
    platform::ui::View body(const platform::ui::View& content) const;
};

// A tile that shows one choice among several (display modes, sound sources, periods): the label
// leading in a full-width tile, on `controlFillActive` with a 1.5-point `selectionBorder` when
// selected, else on `fieldFill` with a 1-point `border`; at 0.82 while pressed, faded while
// disabled.
struct OrvaneSelectableTileStyle {
    // The label's inset from the tile's sides.
    static constexpr double horizontalInset = 14;
    bool isSelected = false;
    platform::ui::View makeBody(const platform::ui::ButtonConfiguration& configuration) const;
    operator platform::ui::ButtonStyle() const;
};

// The small label above a heading: `text` in capitals, Figtree SemiBold 11 with 1.3 points of
// tracking, in `color`.
struct OrvaneEyebrow {
    std::string text;
    platform::ui::Color color;
    platform::ui::View body() const;
};

// A thin bar `height` points high across the offered width: a `track` capsule, and over it from
// the leading edge a `tint` capsule for `fraction` of the width (none at 0 or less, all of it
// above 1). Hidden from assistive technology: callers say the progress in their own words.
struct OrvaneProgressBar {
    double fraction = 0;
    double height = 6;
    platform::ui::Color tint;
    platform::ui::Color track;
    platform::ui::View body() const;
};

// A project's colour as a `size`-point circle; a text that is no colour draws black.
struct ProjectDot {
    std::string colorHex;
    double size = 10;
    platform::ui::View body() const;
};

} // namespace orvane
