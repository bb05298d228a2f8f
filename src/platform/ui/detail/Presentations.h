#pragma once

#include "platform/display/InputEvent.h"
#include "platform/ui/Presentation.h"

#include <memory>
#include <optional>
#include <utility>
#include <vector>

typedef struct _cairo cairo_t;

namespace orvane::platform::ui::detail {

// Where a presentation goes: its frame in `bounds` (window points), the side of the anchor it
// opened on and where along that side its arrow points (0…1 of its width or height).
struct Placement {
    Rect frame;
    Edges edge = Edges::bottom;
    double arrow = 0.5;
};
Placement placePresentation(PresentationKind kind, const Rect& anchor, Edges preferred, Size size, const Rect& bounds);

// The window chrome around a presentation's content: menu and popover bubbles (with the arrow),
// the tooltip tag, the alert and sheet panels.
View presentationChrome(PresentationKind kind, const View& content, Edges edge, double arrow, bool fillsOwnWindow = false);

// The presentations of one graph: follows what its views ask for after each update, keeps a
// graph for each, and without a host frames, draws and routes input to them in the window's own
// surface.
class PresentationController {
public:
    explicit PresentationController(ViewGraph& owner);
    ~PresentationController();

    void setHost(PresentationHost* host);
    PresentationHost* host() const { return host_; }
    const std::vector<std::unique_ptr<Presentation>>& all() const { return list_; }

    // What the tree asks for now, by the identity of the asking view, in tree order.
    void sync(std::vector<std::pair<std::uint64_t, PresentationRequest>> requests);
    // Closes every presentation now, each dismissed as the user would dismiss it (its binding
    // cleared), newest first.
    void dismissAll();
    // Frames (without a host) and updates every presentation's graph.
    void updateAll();
    bool needsUpdate() const;
    bool isAnimating() const;

    void render(cairo_t* cairo, double scale, std::optional<Rect> area) const;
    bool routePointer(const display::PointerEvent& event);
    bool routeScroll(const display::ScrollEvent& event);
    bool routeKey(const display::KeyEvent& event);

private:
    void close(std::size_t index);
    Presentation* find(std::uint64_t id) const;
    ViewGraph& owner_;
    PresentationHost* host_ = nullptr;
    std::vector<std::unique_ptr<Presentation>> list_;
    std::uint64_t pressTarget_ = 0;
};

} // namespace orvane::platform::ui::detail
