#pragma once

#include "platform/observe/Published.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/View.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace orvane::platform::display {
class NativeSurface;
class Window;
} // namespace orvane::platform::display

namespace orvane::platform::ui {

// A place on screen for another program's window (the web view of the YouTube page). Its owner
// makes it once and keeps it; view trees show it through `NativeViewContainer`. The container that
// appeared last holds it, in its window at its frame; an earlier one keeps only its space. Out of
// every container it is kept off screen, and what it shows lives on. Main thread only.
class NativeView {
public:
    NativeView();
    ~NativeView();
    NativeView(const NativeView&) = delete;
    NativeView& operator=(const NativeView&) = delete;

    // The native surface another program embeds into (an X window id), from the first time a
    // container put the view in a window that can embed; 0 before that and on the headless host.
    Published<std::uint64_t> embedID{0};

    // A hidden view keeps its place but shows nothing.
    void setVisible(bool visible);
    bool isVisible() const { return visible_; }

    // The window and frame (window points) it is shown at; none while no container holds it.
    std::shared_ptr<display::Window> window() const;
    std::optional<Rect> frame() const;

    // For the hosts of view trees. A container is known by its graph and its identity there.
    struct Container {
        const void* graph = nullptr;
        std::uint64_t identity = 0;
        bool operator==(const Container&) const = default;
    };
    // `container` shows the view in `window` at `frame`; a container that has just appeared
    // (`appeared`) takes the view, one that lost it to a newer one changes nothing.
    void show(const Container& container, display::Window& window, const Rect& frame, bool appeared);
    // `container` is gone: when it held the view, the view goes off screen.
    void release(const Container& container);
    bool isHeldBy(const Container& container) const { return holder_ == container; }

private:
    void apply();
    static void redraw(const Container& container);
    std::shared_ptr<display::NativeSurface> surface_;
    std::optional<Container> holder_;
    bool visible_ = false;
};

// Reserves all the space it is offered for `view` and puts the view there while it holds it. It
// draws black where the view shows (which a display that cannot embed shows as is).
View NativeViewContainer(std::shared_ptr<NativeView> view);

} // namespace orvane::platform::ui
