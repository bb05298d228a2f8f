#pragma once

#include "platform/display/Geometry.h"
#include "platform/display/WindowOptions.h"

#include <optional>

namespace orvane::platform::display {

// The frame (screen space) of a popup of `size` opened at `anchor`: on the anchor's edge,
// centred along it, flipped to the opposite edge when only that one has room, then kept inside
// `visibleFrame` when one is given.
Rect popupFrame(const PopupAnchor& anchor, Size size, const std::optional<Rect>& visibleFrame);

} // namespace orvane::platform::display
