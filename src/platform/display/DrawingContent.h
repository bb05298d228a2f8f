/*
 * Turns window content into a set of replaceable functions: drawing and input calls go to the
 * matching function when one is set, and otherwise do nothing.
 */
#pragma once

#include "platform/display/WindowContent.h"

#include <functional>

namespace orvane::platform::display {

// Content made of a drawing function and optional event handlers: for icons, samples and tests.
class DrawingContent final : public WindowContent {
public:
    using DrawFunction = std::function<void(cairo_t*, Size size, const Rect& dirty)>;

    explicit DrawingContent(DrawFunction draw, std::optional<Size> preferred = std::nullopt)
        : draw_(std::move(draw)), preferred_(preferred) {}

    std::function<void(const PointerEvent&)> onPointer;
    std::function<void(const ScrollEvent&)> onScroll;
    std::function<bool(const KeyEvent&)> onKey;
    std::function<void(bool)> onFocus;

    // Without a host the size passed is 0 × 0, so a drawing function must accept an empty size.
    // The last parameter is not used.
    void draw(cairo_t* cr, const Rect& dirty, double) override {
        if (draw_) draw_(cr, host() ? host()->contentSize() : Size{}, dirty);
    }
    std::optional<Size> preferredSize() const override { return preferred_; }
    void setPreferredSize(std::optional<Size> size) {
        preferred_ = size;
        preferredSizeChanged();
    }
    void pointerEvent(const PointerEvent& e) override {
        if (onPointer) onPointer(e);
    }
    void scrollEvent(const ScrollEvent& e) override {
        if (onScroll) onScroll(e);
    }
    // An unset handler reports the key as unused, which leaves it to the caller, as when
    // HeadlessHost lets Escape dismiss a popup.
    bool keyEvent(const KeyEvent& e) override { return onKey ? onKey(e) : false; }
    void focusChanged(bool focused) override {
        if (onFocus) onFocus(focused);
    }

private:
    DrawFunction draw_;
    std::optional<Size> preferred_;
};

} // namespace orvane::platform::display
