/*
 * Turns the companion's published flags and plain commands into two switches. The getters read the
 * flags and the setters only call commands, so a switch shows a new state once the companion
 * publishes it. Both flag pointers must be set, as they are followed unchecked; the commands may
 * be empty.
 */
#include "ui/settings/PibbetSettingsSection.h"

#include "ui/design/SettingsBlocks.h"

namespace orvane {

using namespace platform::ui;

Binding<bool> PibbetSettingsSection::shownBinding(const Companion& pibbet) {
    // Both lambdas hold their own copy of the companion's pointers and commands, so the binding
    // doesn't depend on the argument staying alive.
    return Binding<bool>([pibbet] { return pibbet.isVisible->get(); },
                         [pibbet](bool on) {
                             const auto& command = on ? pibbet.show : pibbet.hide;
                             if (command) command();
                         });
}

Binding<bool> PibbetSettingsSection::onTopBinding(const Companion& pibbet) {
    return Binding<bool>([pibbet] { return pibbet.isPinnedAboveOtherFloatingWindows->get(); },
                         [pibbet](bool on) {
                             // With the flag already true, a set to true stops here; toggling
                             // blindly would unpin the companion.
                             if (on != pibbet.isPinnedAboveOtherFloatingWindows->get() && pibbet.togglePinnedAboveFloatingWindows)
                                 pibbet.togglePinnedAboveFloatingWindows();
                         });
}

View PibbetSettingsSection::body(Context& context) const {
    context.observe(*pibbet.isVisible);
    context.observe(*pibbet.isPinnedAboveOtherFloatingWindows);
    return SettingsSection{"Pibbet", std::nullopt, {},
                           {SettingsCard{{
                               SettingsRow{"Pibbet companion", "A small companion on your desktop. Also with Ctrl+Shift+T.",
                                           settingsSwitch("Pibbet companion", shownBinding(pibbet))},
                               SettingsRow{"Keep on top", "Stay above other floating panels.", settingsSwitch("Keep on top", onTopBinding(pibbet))},
                           }}}};
}

} // namespace orvane
