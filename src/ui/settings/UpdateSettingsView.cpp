#include "ui/settings/UpdateSettingsView.h"

#include "BuildInfo.h"
#include "app/ReleaseNotice.h"
#include "app/UpdateController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Stack.h"
#include "ui/design/OrvaneButtonStyles.h"
#include "ui/design/OrvanePalette.h"
#include "ui/design/SettingsBlocks.h"
#include "ui/settings/UpdateNotificationControl.h"

#include <charconv>

namespace orvane {

using namespace platform::ui;

std::int64_t UpdateSettingsView::Installed::buildNumber(std::string_view text) {
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty() || text.front() == '-' || text.front() == '+') return 0;
    std::int64_t number = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size()) return 0;
    return number;
}

UpdateSettingsView::Installed UpdateSettingsView::Installed::current() {
    return {buildinfo::version, buildNumber(buildinfo::build)};
}

View UpdateSettingsView::body(Context& context) const {
    UpdateController* u = updates;
    context.observe(u->isAvailable);
    context.observe(u->status);
    context.observe(u->hasDeferredInstallation);
    context.observe(u->canCheckForUpdates);
    context.observe(u->automaticallyChecksForUpdates);

    ButtonStyle secondary = OrvaneSecondaryButtonStyle{OrvanePalette::textPrimary(), OrvanePrimaryButtonStyle::Size::compact};
    bool waiting = u->hasDeferredInstallation.get();
    View check = Button(waiting ? "Install Update\u2026" : "Check for Updates\u2026", [u] { u->checkForUpdates(); })
                     .buttonStyle(secondary)
                     .disabled(!u->canCheckForUpdates.get() && !waiting);

    auto open = context.environment().openURL;
    std::string changelog = ReleaseNotice::releaseNotesURL(installed.build);
    View whatsNew = Button("What's New", [open, changelog] {
                        if (open) open(changelog);
                    })
                        .buttonStyle(secondary)
                        .help("Opens the ORVANE changelog in your browser");

    Binding<bool> automatic([u] { return u->automaticallyChecksForUpdates.get(); },
                            [u](bool on) { u->automaticallyChecksForUpdates.set(on); });
    return SettingsSection{"App updates",
                           "Update checks contact our download host. Your focus data stays on this computer.",
                           {},
                           {
                               SettingsSection::rowChrome(UpdateNotificationControl{automatic, u->isAvailable.get()}),
                               SettingsRow{"Check now", u->status.get(), check},
                               SettingsRow{releaseVersionLabel(installed.version, installed.build),
                                           "Installed version. The changelog lists what changed in each build.", whatsNew},
                           }};
}

} // namespace orvane
