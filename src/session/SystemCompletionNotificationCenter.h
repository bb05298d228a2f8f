#pragma once

#include "platform/notify/UserNotificationCenter.h"
#include "session/CompletionNotificationCenter.h"

#include <memory>

namespace orvane {

// Completion notifications through the desktop's notification center. Every notification gets an
// identifier of its own ("focus-complete-" and a new UUID), so completions never replace each
// other.
class SystemCompletionNotificationCenter final : public CompletionNotificationCenter {
public:
    static constexpr const char* identifierPrefix = "focus-complete-";

    explicit SystemCompletionNotificationCenter(std::shared_ptr<platform::notify::UserNotificationCenter> center);

    // The desktop's notification center of this process, with the weekly reminders as systemd user
    // timers (in the program where no user service manager answers). Made on first use, on the
    // main thread; never null.
    static std::shared_ptr<platform::notify::UserNotificationCenter> current();

    void authorizationStatus(std::function<void(CompletionNotificationAuthorizationStatus)> answer) override;
    void requestAuthorization() override;
    void post(const std::string& title, const std::string& body) override;

private:
    std::shared_ptr<platform::notify::UserNotificationCenter> center_;
};

} // namespace orvane
