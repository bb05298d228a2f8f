/*
 * Shows the themes as cards and keeps the choice in the user defaults, with no copy of its own. A
 * click only writes the theme's name under the shared key; the change signal for that key then
 * makes the section rebuild, and the rebuild moves the mark. Anything else that writes the key
 * moves the mark the same way.
 */
#include "ui/settings/AppThemeSettingsSection.h"

#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Shape.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "ui/design/OrvanePalette.h"
#include "ui/design/SettingsBlocks.h"
#include "ui/settings/ThemeSwatch.h"

#include <vector>

namespace orvane {

using namespace platform::ui;

namespace {

View themeCard(OrvaneAppearanceTheme theme, bool selected) {
    // The handler below captures this string by value, so the name it stores does not depend on
    // the card still being there.
    std::string name(toString(theme));
    std::string title = AppThemeSettingsSection::title(theme);
    View face = VStack(HorizontalAlignment::leading, 10, {
                                                             View(ThemeSwatch{theme}).frame({.height = 86, .maxWidth = infinity}),
                                                             HStack(VerticalAlignment::center, {
                                                                                                   Text(title).font(Font::named("Figtree-Bold", 14)).foreground(OrvanePalette::textPrimary()),
                                                                                                   Spacer(),
                                                                                                   selected ? Image::symbol("checkmark.circle.fill").foreground(OrvanePalette::accentControl()) : View(),
                                                                                               }),
                                                         })
                    .padding(10)
                    .background(RoundedRectangle(14).fill(OrvanePalette::surface()))
                    .overlay(RoundedRectangle(14).stroke(selected ? OrvanePalette::selectionBorder() : OrvanePalette::border(), selected ? 1.5 : 1))
                    .contentShape(RoundedRectangle(14));
    // Nothing on the card changes here directly. The border and the check mark follow once the
    // section has been rebuilt from the stored value.
    View card = Button(face, [name] { platform::UserDefaults::standard().set(orvaneAppearanceThemeKey, name); })
                    .buttonStyle(ButtonStyle::plain())
                    .accessibilityLabel(title);
    return selected ? card.accessibilityAddTraits(AccessibilityTrait::selected) : card;
}

} // namespace

std::string AppThemeSettingsSection::title(OrvaneAppearanceTheme theme) {
    switch (theme) {
    case OrvaneAppearanceTheme::cream: return "Cream";
    case OrvaneAppearanceTheme::dark: return "Forest dark";
    case OrvaneAppearanceTheme::system: return "Match system";
    }
    // An enum object can hold a number that matches no case. Without this return such a value
    // would run off the end of the function, which is undefined behaviour.
    return "Forest dark";
}

View AppThemeSettingsSection::body(Context& context) const {
    auto& defaults = platform::UserDefaults::standard();
    // The signal carries the key that changed, and other keys are ignored so that unrelated
    // settings do not rebuild the cards. The connection is returned to the context, which asked
    // for it.
    context.observeWith(orvaneAppearanceThemeKey, [&defaults](std::function<void()> changed) {
        return defaults.changed.connect([changed](const std::string& key) {
            if (key == orvaneAppearanceThemeKey) changed();
        });
    });
    // With nothing stored the section compares against "dark". This is a fallback for display and
    // is not written back.
    std::string rawTheme = defaults.stringValue(orvaneAppearanceThemeKey).value_or("dark");

    std::vector<View> cards;
    for (OrvaneAppearanceTheme theme : allOrvaneAppearanceThemes) cards.push_back(themeCard(theme, rawTheme == toString(theme)));
    return SettingsSection{"App theme", std::nullopt, {},
                           {HStack(VerticalAlignment::center, 12, ViewList(std::move(cards)))
                                .accessibilityElement(AccessibilityChildren::contain)
                                .accessibilityLabel("App theme")}};
}

} // namespace orvane
