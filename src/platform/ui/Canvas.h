#pragma once

#include "platform/ui/DrawContext.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <optional>

namespace orvane::platform::ui {

class CanvasNode;

// Lets a canvas whose drawing changes on its own (frames drawn elsewhere) ask its window to draw
// it again, without building the views again. Hand the same object to `Canvas` in every build.
class CanvasRedrawRequest {
public:
    // The window that shows the canvas draws its frame again on its next pass; nothing happens
    // while no window shows it.
    void setNeedsDisplay() const {
        if (request_) request_(std::nullopt);
    }
    // The same for a part of the canvas only (its own coordinates, origin at its top-left corner),
    // for a drawing that knows where it changed.
    void setNeedsDisplay(const Rect& area) const {
        if (request_) request_(area);
    }

private:
    friend class CanvasNode;
    std::function<void(std::optional<Rect>)> request_;
};

// Custom drawing. `draw` runs with the context's origin at the canvas's top-left corner and gets
// the canvas size; Cairo is at hand through `context.cairo()` (the scene layer draws here). Takes
// the whole proposed size and hits anywhere in its frame.
//
// `contentKey` names what the canvas draws: while it and the frame stay the same, an update
// repaints nothing of it (a canvas that changes on its own asks through `redraw`). Without a key
// the canvas is repainted at every update.
View Canvas(std::function<void(DrawContext& context, Size size)> draw,
            std::shared_ptr<CanvasRedrawRequest> redraw = nullptr, std::optional<std::uint64_t> contentKey = std::nullopt);

// The content is built during layout with the size the reader was given (and its frame in the
// root's coordinates). The reader takes all the space offered and puts the content at its
// top-leading corner.
struct GeometryProxy {
    Size size;
    Rect frame;
};
View GeometryReader(std::function<View(const GeometryProxy&)> content);

} // namespace orvane::platform::ui
