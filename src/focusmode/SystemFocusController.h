#pragma once

// Switches the desktop's Focus mode on while a focus session runs and off when it stops, by
// running shortcuts. One long-lived object on the main thread, owned by the session engine.

#include "focusmode/ShortcutRunning.h"
#include "focusmode/SystemFocusSettings.h"
#include "model/session/FocusSession.h"
#include "platform/observe/Published.h"
#include "platform/observe/Signal.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace orvane::platform {
class UserDefaults;
}

namespace orvane {

class SystemFocusController {
public:
    // A null runner runs nothing; without user defaults nothing is read or written.
    SystemFocusController(std::unique_ptr<ShortcutRunning> runner = nullptr, platform::UserDefaults* defaults = nullptr,
                          std::function<bool(const std::filesystem::path&)> openShortcutFile = nullptr,
                          double installPollInterval = 2);
    SystemFocusController(const SystemFocusController&) = delete;
    SystemFocusController& operator=(const SystemFocusController&) = delete;

    platform::Published<SystemFocusSettings> settings;
    platform::Published<bool> isFocusOn{false};
    platform::Published<std::optional<std::string>> errorMessage;
    // Announced before any of this object's published state changes.
    platform::Signal<> objectWillChange;

    // The active session after a change of the session timer: the Focus is wanted exactly while a
    // running focus session exists.
    void sessionDidChange(const std::optional<FocusSession>& session);
    bool sessionWantsFocus() const { return sessionWantsFocus_; }

private:
    std::unique_ptr<ShortcutRunning> runner_;
    platform::UserDefaults* defaults_;
    std::function<bool(const std::filesystem::path&)> openShortcutFile_;
    double installPollInterval_;
    bool sessionWantsFocus_ = false;
};

} // namespace orvane
