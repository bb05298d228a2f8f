/*
 * Builds the sound page as a single row that shows the enabled flag as text. The flag lives in the
 * wallpaper settings, so the body observes those through the context before reading it.
 */
#include "audio/FocusSoundSettingsView.h"

#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "session/FocusAppController.h"
#include "ui/design/SettingsBlocks.h"

namespace orvane {

using namespace platform::ui;

View FocusSoundSettingsView::body(Context& context) const {
    context.observe(controller.wallpaperSettings());
    const bool enabled = controller.wallpaperSettings().get().focusSound.isEnabled;
    return SettingsSection{.title = "Focus sound",
                           .content = {SettingsCard{{SettingsRow{.title = "Sound during focus",
                                                                 .control = Text(enabled ? "On" : "Off")}}}}};
}

} // namespace orvane
