/*
 * Builds a project row purely from the values handed to it, holding no state, so a change of
 * selection, totals or lock shows only when the page builds the row anew. The parts are put
 * together inside out: the label becomes the opening button, the button and the menu share a line,
 * and the selection decides the background and the overlay. Clicks leave through the two
 * callbacks.
 */
#include "ui/editors/ProjectManagementRow.h"

#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Shape.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "ui/design/ColorFromHex.h"
#include "ui/design/OrvanePalette.h"

#include <vector>

namespace orvane {

using namespace platform::ui;

View ProjectManagementRow::body() const {
    std::string summaryText = summary.summaryText();
    std::vector<View> label{Circle().fill(colorFromHex(project.colorHex)).frame(26, 26).accessibilityHidden()};
    // The icon is optional: without one nothing is pushed, so the name moves left instead of
    // leaving a 24-point gap.
    if (project.iconName) label.push_back(Image::symbol(*project.iconName).font(Font::system(19)).frame({.width = 24}).accessibilityHidden());
    label.push_back(VStack(HorizontalAlignment::leading, 5, {
                                                                Text(project.name).font(Font::named("Figtree-SemiBold", 14)).lineLimit(2),
                                                                Text(summaryText).font(Font::named("Figtree-Regular", 11)).foreground(OrvanePalette::textSecondary()),
                                                            }));
    label.push_back(Spacer(0));

    // The content shape makes the whole rectangle clickable, including the empty stretch the
    // spacer fills. Name and summary are spoken as one label, which is why the dot and the icon
    // are hidden.
    View open = Button(HStack(VerticalAlignment::center, 16, ViewList(std::move(label))).contentShape(Rectangle()), edit)
                    .buttonStyle(ButtonStyle::plain())
                    .accessibilityLabel(project.name + ", " + summaryText);
    if (selected) open = open.accessibilityAddTraits(AccessibilityTrait::selected);

    View actions = Menu(Image::symbol("ellipsis").frame(28, 32),
                        {
                            MenuItem::button("Edit Project", edit),
                            MenuItem::button("Archive Project", archive).destructive().disabled(!canArchive),
                        })
                       .menuStyle(MenuStyle::borderlessButton)
                       .fixedSize()
                       .accessibilityLabel("Actions for " + project.name);

    View row = HStack(VerticalAlignment::center, 8, {open, actions})
                   .padding(EdgeInsets::symmetric(12, 13))
                   .background(RoundedRectangle(12).fill(selected ? OrvanePalette::selectionFill() : Color::clear()));
    if (selected) return row.overlay(RoundedRectangle(12).stroke(OrvanePalette::moss(), 1));
    // The hairline is inset by 12 points on each side.
    return row.overlay(Rectangle().fill(OrvanePalette::border()).frame({.height = 1}).padding(Edges::horizontal, 12), Alignment::bottom());
}

} // namespace orvane
