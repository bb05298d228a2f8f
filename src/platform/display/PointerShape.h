#pragma once

namespace orvane::platform::display {

// The shapes the program's windows show the pointer in.
enum class PointerShape { arrow, pointingHand, iBeam, resizeLeftRight, resizeUpDown, closedHand };

} // namespace orvane::platform::display
