/*
 * Shows the update controller's state in three rows: automatic checks, a manual check with the
 * status, and the installed version with its changelog. The body observes the values it reads, so
 * the button's label and its enabled state follow the controller.
 */
#include "ui/settings/UpdateSettingsView.h"

#include "platform/ui/Button.h"
#include "platform/ui/Stack.h"
#include "ui/design/OrvaneButtonStyles.h"
#include "ui/design/OrvanePalette.h"
#include "ui/design/SettingsBlocks.h"
#include "ui/settings/UpdateNotificationControl.h"
#include "updates/UpdateController.h"

namespace orvane {

using namespace platform::ui;

View UpdateSettingsView::body(Context& context) const {
    UpdateController* u = updates;
    context.observe(u->isAvailable());
    context.observe(u->status());
    context.observe(u->hasDeferredInstallation());
    context.observe(u->canCheckForUpdates());
    context.observe(u->automaticallyChecksForUpdates());

    ButtonStyle secondary = OrvaneSecondaryButtonStyle{OrvanePalette::textPrimary(), OrvanePrimaryButtonStyle::Size::compact};
    bool waiting = u->hasDeferredInstallation().get();
    // Both labels run the same command, and the controller decides what it does. The button is
    // disabled when no check is possible and nothing waits; with a waiting installation it stays
    // enabled even if `canCheckForUpdates` is false, so the user can still reach it.
    View check = Button(waiting ? "Install Update\u2026" : "Check for Updates\u2026", [u] { u->checkForUpdates(); })
                     .buttonStyle(secondary)
                     .disabled(!u->canCheckForUpdates().get() && !waiting);

    // Copied out of the context because the press comes after the body has returned. It can be
    // empty, and then a press does nothing.
    auto open = context.environment().openURL;
    std::string changelog = ReleaseNotice::releaseNotesURL(installed.build);
    View whatsNew = Button("What's New", [open, changelog] {
                        if (open) open(changelog);
                    })
                        .buttonStyle(secondary)
                        .help("Opens the ORVANE changelog in your browser");

    // The checkbox reads the published value and writes through the setter, so it shows what the
    // controller holds and not merely what was clicked.
    Binding<bool> automatic([u] { return u->automaticallyChecksForUpdates().get(); },
                            [u](bool on) { u->setAutomaticallyChecksForUpdates(on); });
    return SettingsSection{"App updates",
                           "Update checks contact our download host. Your focus data stays on this computer.",
                           {},
                           {
                               SettingsSection::rowChrome(UpdateNotificationControl{automatic, u->isAvailable().get()}),
                               SettingsRow{"Check now", u->status().get(), check},
                               SettingsRow{releaseVersionLabel(installed.version, installed.build),
                                           "Installed version. The changelog lists what changed in each build.", whatsNew},
                           }};
}

} // namespace orvane
