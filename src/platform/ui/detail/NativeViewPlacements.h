#pragma once

#include "platform/ui/Geometry.h"
#include "platform/ui/NativeView.h"

#include <cstdint>
#include <memory>
#include <unordered_map>

namespace orvane::platform::ui {
class Node;
}

namespace orvane::platform::ui::detail {

// What a window's view tree does with the native views it contains: after each layout it shows
// every one at its container's frame, and releases those whose containers left the tree or the
// window.
class NativeViewPlacements {
public:
    explicit NativeViewPlacements(const void* graph) : graph_(graph) {}
    ~NativeViewPlacements() { releaseAll(); }

    // `root` is laid out with its frames `origin` away from the window's corner.
    void sync(Node* root, Point origin, display::Window* window);
    void releaseAll();

private:
    const void* graph_;
    std::unordered_map<std::uint64_t, std::weak_ptr<NativeView>> shown_;
};

} // namespace orvane::platform::ui::detail
