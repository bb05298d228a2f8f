/*
 * Draws one settings page as a title with an optional badge at the far end, then hands selection,
 * hover and the action to the row chrome that the sidebar's rows use as well.
 */
#include "ui/dashboard/DashboardSettingsNavigationRow.h"

#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "ui/dashboard/DashboardNavigationRowChrome.h"
#include "ui/design/OrvaneFont.h"
#include "ui/design/OrvanePalette.h"

namespace orvane {

using namespace platform::ui;

View DashboardSettingsNavigationRow::body(Context& context) const {
    // Passed on as the state itself and not as a value, so that the chrome can write it.
    auto isHovered = context.state<bool>(false);
    std::vector<View> parts{
        Text(title)
            .font(isSelected ? OrvaneFont::semibold14() : Font::named("Figtree-Medium", 14))
            .foreground(isSelected ? OrvanePalette::heading() : OrvanePalette::textSecondary())
            .lineLimit(1),
        Spacer(0),
    };
    // The badge keeps its accent ink on the selection fill too.
    if (badge) parts.push_back(Text(*badge).font(OrvaneFont::regular12()).foreground(OrvanePalette::accentText()));
    return HStack(6, ViewList(std::move(parts))).modifier(DashboardNavigationRowChrome{10, 34, 9, isSelected, isHovered, action});
}

} // namespace orvane
