#include "ui/design/OrvaneAppearanceModifier.h"

#include "platform/foundation/UserDefaults.h"
#include "ui/design/OrvaneAppearanceTheme.h"
#include "ui/design/OrvaneFocusVisibility.h"

#include <string>

namespace orvane {

using namespace platform::ui;

View OrvaneAppearanceModifier::body(Context& context, const View& content) const {
    auto& defaults = platform::UserDefaults::standard();
    // Rebuilt when the stored text changes, and only then.
    context.observeWith(orvaneAppearanceThemeKey, [&defaults](std::function<void()> changed) {
        return defaults.changed.connect([changed](const std::string& key) {
            if (key == orvaneAppearanceThemeKey) changed();
        });
    });
    std::string rawTheme = defaults.stringValue(orvaneAppearanceThemeKey).value_or("dark");
    OrvaneAppearanceTheme theme = parseOrvaneAppearanceTheme(rawTheme);
    auto forced = colorScheme(theme);
    // One shape for every theme, so switching to and from the system theme keeps the views' state.
    return content.modifier(OrvaneFocusVisibilityModifier{})
        .transformEnvironment([forced](Environment& e) {
            if (forced) e.colorScheme = *forced;
        })
        .onAppear([theme] { applyToApplication(theme); })
        .onChange(rawTheme, [](const std::string&, const std::string& now) { applyToApplication(parseOrvaneAppearanceTheme(now)); });
}

} // namespace orvane
