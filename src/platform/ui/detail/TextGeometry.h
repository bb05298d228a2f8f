#pragma once

// Internal: where the caret stands under a point of a laid-out text, and the selection's bands.
// Shared by editable fields and selectable texts.

#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"

#include <cstddef>
#include <string>

namespace orvane::platform::ui {
class DrawContext;
}

namespace orvane::platform::ui::detail {

struct TextLayoutRequest;

// The caret stop nearest to `point`, given in the layout's own coordinates.
std::size_t caretIndexAt(const TextLayoutRequest& request, const std::string& text, Point point);

// Fills the bands that cover the bytes `from` … `to` of the text, line by line, for a layout drawn
// with its origin at `layoutOrigin`. With `markBreaks`, a selection running past a line's end
// shows a little past it (the line break is selected too). Drawing is clipped to `clip`.
void fillSelection(DrawContext& context, const TextLayoutRequest& request, Point layoutOrigin, std::size_t from,
                   std::size_t to, bool markBreaks, const Color& fill, ColorScheme scheme, const Rect& clip);

} // namespace orvane::platform::ui::detail
