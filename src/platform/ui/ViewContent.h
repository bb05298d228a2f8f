#pragma once

#include "platform/display/WindowContent.h"
#include "platform/observe/Subscription.h"
#include "platform/ui/Presentation.h"
#include "platform/ui/ViewGraph.h"

namespace orvane::platform::display {
class DisplayHost;
class Window;
} // namespace orvane::platform::display

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace orvane::platform::ui {

namespace detail {
class NativeViewPlacements;
}

// A view tree shown in a window of the display host. The window's size is the space the root is
// offered. After any change of state or observed objects (and every frame of an animation) the
// tree is rebuilt and laid out when the window next draws, and only the areas whose drawing
// changed (the graph's damage) are drawn again and shown: a clock ticking in a corner redraws
// the clock's text, not the window. A new size or appearance draws everything. The window's
// pointer, wheel, keys and focus go to the graph.
class ViewContent final : public display::WindowContent {
public:
    // The tree is drawn in the application's appearance (ApplicationAppearance), and again
    // whenever that changes; the environment's own colour scheme is not used. The program's
    // values (ApplicationEnvironment) fill in what `environment` leaves unset, and are followed.
    explicit ViewContent(View root, Environment environment = {});
    // Shows a graph someone else owns (a presentation's, which takes the appearance of the view
    // that opened it).
    explicit ViewContent(std::shared_ptr<ViewGraph> graph);
    ~ViewContent() override;

    ViewGraph& graph() { return *graph_; }
    // Opens the presentations of the views (menus, popovers, tooltips, alerts, sheets) in windows
    // of `display` next to `window` (the window showing this content), instead of drawing them
    // into the window itself.
    void presentInWindows(display::DisplayHost& display, display::Window& window);
    // What the window stands as when it holds a presentation of its own making, opened by no
    // view (the tray's menu): assistive technology reads it as that kind of window.
    std::optional<PresentationKind> standsAs;

    void draw(cairo_t* cr, const display::Rect& dirty, double scale) override;
    // The tree is drawn to an image of the window's size, painted whole.
    bool drawsEveryPixel() const override { return true; }
    bool takeOutlineChange() override;
    // The root view's ideal size (windows that size to their content).
    std::optional<display::Size> preferredSize() const override;
    void sizeChanged(display::Size size) override;
    void pointerEvent(const display::PointerEvent& event) override;
    void scrollEvent(const display::ScrollEvent& event) override;
    bool keyEvent(const display::KeyEvent& event) override;
    void focusChanged(bool focused) override;
    // What was typed and not yet committed, here and in the presentations open over the window,
    // reaches the program before the window decides whether it closes: a number typed into an open
    // sheet is a change to ask about.
    void closeRequested() override;
    // Views copy to the clipboard of the host of the window they are in; detached, they let go
    // of the native views they placed.
    void hostChanged() override;
    void prepareForDisplay() override;

private:
    // The tree changed (or the window's size or scale did): updates it, draws the damaged areas
    // (all of it, into a new image, after a change of size or scale) and returns them in window
    // points.
    std::vector<display::Rect> redraw(double scale);
    // Clears and draws again the areas (window points, widened to whole device pixels) in the
    // kept image and returns them: the tree's damage and the areas canvases redrew on their own.
    std::vector<display::Rect> redrawAreas(const std::vector<display::Rect>& areas, double scale);

    std::shared_ptr<ViewGraph> graph_;
    // The last drawing of the whole tree, in device pixels; the window paints from it.
    cairo_surface_t* image_ = nullptr;
    // What an area held before it was drawn again, to tell whether its pixels changed.
    static constexpr std::size_t keptComparePixels = 128 * 1024;
    std::unique_ptr<std::uint32_t[]> before_;
    std::size_t beforeCapacity_ = 0;
    double imageScale_ = 1;
    bool stale_ = true;
    // Some pixel of the image crossed half opacity since the window last asked (a new image
    // counts); and still counts once more, for areas a pass drew outside the window's damage,
    // which the window draws in its next pass.
    bool outlineChanged_ = true;
    bool outlineChangeDeferred_ = false;
    // Where canvases asked to be drawn again since the last drawing (window points).
    std::vector<display::Rect> canvasAreas_;
    std::unique_ptr<PresentationHost> presenter_;
    Subscription windowVisibility_;
    // The native views in the tree follow their containers into this window.
    std::unique_ptr<detail::NativeViewPlacements> nativeViews_;
    Subscription appearance_;
    // The program's pointer shape, shown over the window while it is attached to one.
    Subscription pointerShape_;
    // The window going out of sight takes the pointer away from the views.
    Subscription hidden_;
    // What the content was given itself, which the program's values never replace.
    Environment own_;
    Subscription program_;
};

} // namespace orvane::platform::ui
