/*
 * Stacks the theme, wallpaper and companion blocks into one page. The last block has two forms:
 * with a companion set, its own section with switches; without one, a fallback row whose single
 * button calls the toggle callback.
 */
#include "ui/settings/LookSettingsView.h"

#include "platform/ui/Button.h"
#include "platform/ui/Stack.h"
#include "ui/design/OrvaneButtonStyles.h"
#include "ui/design/OrvanePalette.h"
#include "ui/design/SettingsBlocks.h"
#include "ui/settings/AppThemeSettingsSection.h"
#include "ui/settings/WallpaperSettingsView.h"

namespace orvane {

using namespace platform::ui;

namespace {

// Without the companion's window: one button that shows or hides it.
View companionSection(const std::function<void()>& onTogglePibbet) {
    // The callback is captured by value because the button keeps it after this function returns.
    // Calling an empty std::function throws, so the check turns a press without a callback into
    // nothing.
    View toggle = Button("Show or hide", [onTogglePibbet] {
                          if (onTogglePibbet) onTogglePibbet();
                      })
                      .buttonStyle(OrvaneSecondaryButtonStyle{OrvanePalette::textSecondary(), OrvanePrimaryButtonStyle::Size::compact});
    return SettingsSection{"Pibbet", std::nullopt, {},
                           {SettingsCard{{SettingsRow{"Pibbet companion", "Your companion on the desktop. Also with Ctrl+Shift+T.", toggle}}}}};
}

} // namespace

// View(...) around the companion's section gives both arms of the conditional the same type.
View LookSettingsView::body() const {
    return VStack(HorizontalAlignment::leading, 24, {
                                                        AppThemeSettingsSection{},
                                                        WallpaperSettingsView{controller, onDefineWallpaperArea},
                                                        pibbet ? View(PibbetSettingsSection{*pibbet}) : companionSection(onTogglePibbet),
                                                    });
}

} // namespace orvane
