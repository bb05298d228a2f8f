/*
 * Draws one sidebar entry as a symbol and a title, and passes selection, hover and the action to
 * the chrome shared with the settings list's rows.
 */
#include "ui/dashboard/DashboardSidebarNavigationRow.h"

#include "platform/ui/Image.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "ui/dashboard/DashboardNavigationRowChrome.h"
#include "ui/design/OrvaneFont.h"
#include "ui/design/OrvanePalette.h"

namespace orvane {

using namespace platform::ui;

View DashboardSidebarNavigationRow::body(Context& context) const {
    auto isHovered = context.state<bool>(false);
    // The fixed symbol width of 18 starts the titles at the same place in each row, and one
    // foreground on the stack gives symbol and title the same ink.
    View content = HStack(11, {
                                  Image::symbol(systemImage).font(Font::system(15)).frame({.width = 18}),
                                  Text(title).font(isSelected ? OrvaneFont::semibold14() : Font::named("Figtree-Medium", 14)).lineLimit(1),
                                  Spacer(0),
                              })
                       .foreground(isSelected ? OrvanePalette::heading() : OrvanePalette::textSecondary());
    return content.modifier(DashboardNavigationRowChrome{12, 38, 10, isSelected, isHovered, action});
}

} // namespace orvane
