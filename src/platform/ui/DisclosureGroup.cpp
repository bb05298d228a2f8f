/*
 * Builds a header button and, while the binding is true, the content beneath it. The view holds no
 * open state of its own: the button flips the binding, and body() reads it for the chevron's
 * angle, the accessibility value and the choice of children.
 */
#include "platform/ui/DisclosureGroup.h"

#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Shape.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "platform/ui/detail/ControlPalette.h"

namespace orvane::platform::ui {

namespace {

struct Disclosure {
    std::string title;
    Binding<bool> isExpanded;
    View content;

    View body(Context& context) const {
        bool open = isExpanded.get();
        // Copied so that the button's action holds its own binding and not a pointer to this
        // struct.
        Binding<bool> expanded = isExpanded;
        // The chevron keeps one symbol and turns, so the row's structure stays the same.
        View chevron = Image::symbol("chevron.right")
                           .font(Font::system(10, FontWeight::semibold))
                           .foreground(detail::ControlPalette::tint(context.environment()))
                           .frame(12, 12)
                           .rotationEffect(Angle::degrees(open ? 90 : 0));
        // The rectangular content shape makes the gap between chevron and title clickable too.
        View header = Button(HStack(VerticalAlignment::center, 6, {chevron, Text(title)}).contentShape(Shape::rectangle()),
                             [expanded] { expanded.set(!expanded.get()); })
                          .buttonStyle(ButtonStyle::plain())
                          .accessibilityLabel(title)
                          .accessibilityValue(open ? "expanded" : "collapsed");
        std::vector<View> children{header};
        // Closed content is left out, not hidden; the header stays the first child either way.
        if (open) children.push_back(content);
        return VStack(HorizontalAlignment::leading, 0, ViewList(std::move(children)));
    }
};

} // namespace

View DisclosureGroup(std::string title, Binding<bool> isExpanded, View content) {
    return View(Disclosure{std::move(title), std::move(isExpanded), std::move(content)});
}

} // namespace orvane::platform::ui
