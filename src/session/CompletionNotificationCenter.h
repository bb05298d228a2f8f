#pragma once

// Where completion notifications go. The answers about the permission may arrive on any thread;
// whoever asks must not touch program state from them.

#include "session/CompletionNotificationAuthorizationStatus.h"

#include <functional>
#include <string>

namespace orvane {

class CompletionNotificationCenter {
public:
    virtual ~CompletionNotificationCenter() = default;

    // Calls `answer` with the current permission once it is known.
    virtual void authorizationStatus(std::function<void(CompletionNotificationAuthorizationStatus)> answer) = 0;
    // Asks the user for permission to show alerts and play sounds; the answer is not needed.
    virtual void requestAuthorization() = 0;
    // Shows one notification at once, as a separate notification of its own.
    virtual void post(const std::string& title, const std::string& body) = 0;
};

} // namespace orvane
