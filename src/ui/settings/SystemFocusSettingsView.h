#pragma once

#include "model/settings/SystemFocusSettings.h"
#include "platform/ui/Binding.h"
#include "platform/ui/Context.h"
#include "platform/ui/View.h"

#include <optional>
#include <string>

namespace orvane {

class SystemFocusController;

// The Do Not Disturb block of the integrations page: the main switch, the program's own shortcut
// (added or still to add) or a pair of the user's own, the choice between the two, a test run and
// the last error. Everything shown is the controller's; every change goes through its
// `updateSettings`. The shortcuts are listed again when the block appears and each time the
// program becomes active, so coming back from the shortcuts folder shows what changed.
struct SystemFocusSettingsView {
    SystemFocusController* focus = nullptr;

    platform::ui::View body(platform::ui::Context& context) const;

    // The chosen source is ready: both names of the user's pair, or the program's shortcut listed
    // on a desktop that offers it a way to switch Do Not Disturb.
    static bool isConfigured(const SystemFocusController& focus);
    // The program's own shortcut is chosen and the desktop has told that nothing can switch it.
    static bool isUnavailable(const SystemFocusController& focus);
    // One field of the settings: reads the current record, writes a copy with the field replaced.
    static platform::ui::Binding<bool> settingBinding(SystemFocusController* focus, bool SystemFocusSettings::*field);
    static platform::ui::Binding<std::optional<std::string>> settingBinding(SystemFocusController* focus,
                                                                            std::optional<std::string> SystemFocusSettings::*field);
    // True for the user's own pair, false for the program's shortcut.
    static platform::ui::Binding<bool> sourceBinding(SystemFocusController* focus);
};

} // namespace orvane
