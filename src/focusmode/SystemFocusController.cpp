#include "focusmode/SystemFocusController.h"

#include "focusmode/NoopShortcutRunner.h"
#include "platform/foundation/UserDefaults.h"

namespace orvane {

SystemFocusController::SystemFocusController(std::unique_ptr<ShortcutRunning> runner, platform::UserDefaults* defaults,
                                             std::function<bool(const std::filesystem::path&)> openShortcutFile,
                                             double installPollInterval)
    : runner_(runner ? std::move(runner) : std::make_unique<NoopShortcutRunner>()),
      defaults_(defaults),
      openShortcutFile_(std::move(openShortcutFile)),
      installPollInterval_(installPollInterval) {
    if (defaults_) {
        settings.set(SystemFocusSettings::fromStoredData(
            defaults_->dataValue(std::string(SystemFocusSettings::settingsDefaultsKey))));
        isFocusOn.set(defaults_->boolValue(std::string(SystemFocusSettings::engagedDefaultsKey)).value_or(false));
    }
}

void SystemFocusController::sessionDidChange(const std::optional<FocusSession>& session) {
    bool wants = session && session->kind == SessionKind::focus && session->status == SessionStatus::running;
    if (wants == sessionWantsFocus_) return;
    sessionWantsFocus_ = wants;
}

} // namespace orvane
