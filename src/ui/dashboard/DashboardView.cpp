#include "ui/dashboard/DashboardView.h"

#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "ui/design/OrvaneAppearanceModifier.h"
#include "ui/design/OrvaneFont.h"
#include "ui/design/OrvanePalette.h"

namespace orvane {

using namespace platform::ui;

View DashboardView::body(Context& context) const {
    auto place = context.state(DashboardPlace{selection, settingsSection});
    auto world = context.state(worldSection);
    context.observe(navigationState.revision());
    DashboardSection section = place->section.value_or(DashboardSection::today);

    std::vector<View> lines{
        Text(std::string(title(section)))
            .font(OrvaneFont::display40())
            .foreground(OrvanePalette::textPrimary())
            .accessibilityIdentifier("dashboard.section"),
    };
    if (section == DashboardSection::settings)
        lines.push_back(Text(std::string(title(place->settingsSection)))
                            .font(OrvaneFont::bold18())
                            .foreground(OrvanePalette::textSecondary())
                            .accessibilityIdentifier("dashboard.settingsPage"));
    if (section == DashboardSection::world)
        lines.push_back(Text(std::string(segmentLabel(world.get())))
                            .font(OrvaneFont::bold18())
                            .foreground(OrvanePalette::textSecondary())
                            .accessibilityIdentifier("dashboard.worldSection"));

    DashboardNavigationState* navigation = &navigationState;
    return VStack(HorizontalAlignment::leading, 8, ViewList(std::move(lines)))
        .padding(32)
        .frame({.minWidth = 1100,
                .idealWidth = 1320,
                .maxWidth = infinity,
                .minHeight = 720,
                .idealHeight = 820,
                .maxHeight = infinity,
                .alignment = Alignment::topLeading()})
        .font(OrvaneFont::regular13())
        .background(OrvanePalette::canvas())
        .modifier(OrvaneAppearanceModifier{})
        .onChange(navigationState.revision().get(), [place, navigation] {
            place.set(applying(navigation->destination(), place.get()));
        });
}

} // namespace orvane
