#pragma once

#include "platform/ui/DrawContext.h"
#include "platform/ui/View.h"

#include <functional>

namespace orvane::platform::ui {

// Custom drawing. `draw` runs with the context's origin at the canvas's top-left corner and gets
// the canvas size; Cairo is at hand through `context.cairo()` (the scene layer draws here). Takes
// the whole proposed size and hits anywhere in its frame.
View Canvas(std::function<void(DrawContext& context, Size size)> draw);

// The content is built during layout with the size the reader was given (and its frame in the
// root's coordinates). The reader takes all the space offered and puts the content at its
// top-leading corner.
struct GeometryProxy {
    Size size;
    Rect frame;
};
View GeometryReader(std::function<View(const GeometryProxy&)> content);

} // namespace orvane::platform::ui
