/*
 * Draws glyph and disc as one image whose font size follows the disc's, so a badge of size 22 gets
 * a glyph of size 11.
 */
#include "ui/tasks/ReminderListBadge.h"

#include "platform/ui/Image.h"
#include "platform/ui/Shape.h"
#include "tasks/TaskListAppearance.h"
#include "ui/design/ColorFromHex.h"

namespace orvane {

using namespace platform::ui;

View ReminderListBadge::body() const {
    return Image::symbol("list.bullet")
        .font(Font::system(size * 0.5, FontWeight::bold))
        .foreground(Color::white())
        .frame(size, size)
        .background(Circle().fill(colorFromHex(colorHex.value_or(defaultListColorHex))))
        .accessibilityHidden();
}

} // namespace orvane
