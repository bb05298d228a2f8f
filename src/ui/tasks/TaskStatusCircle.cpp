/*
 * Picks one of three marks, testing completion first, and sets it in the same square frame, so a
 * change of state never shifts the row around it.
 */
#include "ui/tasks/TaskStatusCircle.h"

#include "platform/ui/Image.h"
#include "platform/ui/Shape.h"
#include "platform/ui/Stack.h"
#include "ui/design/ColorFromHex.h"
#include "ui/design/OrvanePalette.h"

namespace orvane {

using namespace platform::ui;

View TaskStatusCircle::body() const {
    View mark;
    if (isCompleted) {
        // The check mark scales with the circle: 9 points at size 18.
        mark = ZStack({
            Circle().fill(OrvanePalette::accentControl()),
            Image::symbol("checkmark").font(Font::system(size * 0.5, FontWeight::bold)).foreground(OrvanePalette::onAccent()),
        });
    } else if (isDashed) {
        mark = Circle().strokeBorder(OrvanePalette::textTertiary(), StrokeStyle{.lineWidth = 1.6, .dash = {3, 2.5}});
    } else {
        // The list's colour is used for this mark only.
        mark = Circle().strokeBorder(colorFromHex(colorHex), 1.6);
    }
    return ZStack({mark}).frame(size, size).accessibilityHidden();
}

} // namespace orvane
