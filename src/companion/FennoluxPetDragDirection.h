#pragma once

namespace orvane {

// Which way the pet runs while it is dragged.
enum class FennoluxPetDragDirection { left, right };

} // namespace orvane
