#include "audio/FocusSoundRenderer.h"

namespace orvane {

FocusSoundRenderer::Controls FocusSoundRenderer::controls() const {
    std::lock_guard guard(lock_);
    return controls_;
}

void FocusSoundRenderer::raiseDuckRevision() {
    std::lock_guard guard(lock_);
    controls_.duckRevision += 1;   // unsigned: wraps, never undefined
}

} // namespace orvane
