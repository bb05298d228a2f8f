#pragma once

#include "platform/display/CairoFwd.h"
#include "platform/display/Geometry.h"
#include "platform/display/InputEvent.h"
#include "platform/display/PointerShape.h"

#include <optional>

namespace orvane::platform::display {

class Clipboard;

// What a content object asks of the window that shows it.
class ContentHost {
public:
    virtual ~ContentHost() = default;
    // Part of the content (window points) must be drawn again.
    virtual void contentNeedsDisplay(const Rect& area) = 0;
    virtual void contentNeedsDisplay() = 0;
    // The content changed in a way only it can measure: before the next draw pass it is asked
    // (`prepareForDisplay`) which areas to draw again.
    virtual void contentNeedsUpdate() = 0;
    // The content's preferred size changed; the window's owner decides whether to follow it.
    virtual void contentPreferredSizeChanged() = 0;
    // The content now draws in another appearance (light or dark): where the desktop's look
    // changed, its own frames and windows change with it at the same moment.
    virtual void contentAppearanceChanged() {}
    virtual Size contentSize() const = 0;
    // Device pixels per point the content is drawn at.
    virtual double contentScale() const { return 1; }
    // The clipboard of the display the window is on (none: the content uses its own).
    virtual Clipboard* clipboard() const { return nullptr; }
    // The shape the pointer takes over the window from now on.
    virtual void setPointerShape(PointerShape) {}
};

// Anything a window can show: a view tree, a scene, a test drawing. The window calls these on
// the main thread. Drawing and events use window space: points from the top-left, y down.
class WindowContent {
public:
    virtual ~WindowContent();

    // Draws the area `dirty` (window points). The context is clipped to the damaged region,
    // already cleared to the window's background, and scaled so one unit is one point; `scale` is
    // the number of device pixels per point.
    virtual void draw(cairo_t* cr, const Rect& dirty, double scale) = 0;
    // True for content that draws its own image over every pixel of the area it is asked for. On
    // a transparent background the window then has it copy that image (Cairo's source operator
    // in place of the clear and the blend, the same pixels for a fraction of the work).
    virtual bool drawsEveryPixel() const { return false; }
    // For content that draws every pixel: whether, since the last call, any pixel it drew may
    // have crossed half opacity either way (a window cut to its opaque pixels then takes a new
    // outline). False only when it knows that none did: a pet turning its eyes changes colours
    // within its outline.
    virtual bool takeOutlineChange() { return true; }
    // The size the content would like, when it has one.
    virtual std::optional<Size> preferredSize() const { return std::nullopt; }
    // The window's content area now has this size.
    virtual void sizeChanged(Size) {}

    virtual void pointerEvent(const PointerEvent&) {}
    virtual void scrollEvent(const ScrollEvent&) {}
    // True when the content used the key; unused keys may serve the window (Escape closes a popup).
    virtual bool keyEvent(const KeyEvent&) { return false; }
    virtual void focusChanged(bool /*focused*/) {}
    // The person asked to close the window (its close button): called before the window's
    // `shouldClose` decides, so that what they left unfinished is seen.
    virtual void closeRequested() {}
    // What the window drew last has reached the screen (the display server holds the image).
    // Content that paces its frames waits for this.
    virtual void didPresent() {}
    // The content was attached to a window or detached from it (see host()).
    virtual void hostChanged() {}
    // Called at the start of a draw pass that `setNeedsUpdate` asked for: the moment to bring the
    // content up to date and damage what changed (`setNeedsDisplay(area)`).
    virtual void prepareForDisplay() {}

    // The window the content is attached to, if any (set by the window).
    ContentHost* host() const { return host_; }
    void setNeedsDisplay() {
        if (host_) host_->contentNeedsDisplay();
    }
    void setNeedsDisplay(const Rect& area) {
        if (host_) host_->contentNeedsDisplay(area);
    }
    void setNeedsUpdate() {
        if (host_) host_->contentNeedsUpdate();
    }
    void preferredSizeChanged() {
        if (host_) host_->contentPreferredSizeChanged();
    }
    void appearanceChanged() {
        if (host_) host_->contentAppearanceChanged();
    }

private:
    friend class Window;
    ContentHost* host_ = nullptr;
};

} // namespace orvane::platform::display
