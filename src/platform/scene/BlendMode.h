#pragma once

namespace orvane::platform::scene {

// How a sprite or shape is combined with what lies beneath it.
enum class BlendMode {
    alpha,  // ordinary source-over
    add,    // colours added, clamped at white
    screen, // 1 − (1 − source)(1 − destination): lightens, never darkens
};

} // namespace orvane::platform::scene
