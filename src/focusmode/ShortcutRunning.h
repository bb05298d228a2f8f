#pragma once

// Runs and lists the user's shortcuts, which switch the desktop's Do Not Disturb, and tells whether
// the desktop offers the program's own shortcut a way to switch it. Each call is answered exactly
// once, on a later turn of the main run loop, never inside the call itself.

#include "focusmode/ShortcutRunError.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orvane {

class ShortcutRunning {
public:
    virtual ~ShortcutRunning() = default;
    // Runs one shortcut by name, optionally with a text input; `done` hears the failure, if any.
    virtual void run(const std::string& name, const std::optional<std::string>& input,
                     std::function<void(std::optional<ShortcutRunError>)> done) = 0;
    // The names of the user's shortcuts, or the failure.
    virtual void listShortcuts(std::function<void(std::vector<std::string>, std::optional<ShortcutRunError>)> done) = 0;
    // Whether this desktop offers a way to switch Do Not Disturb; no value when that cannot be told.
    virtual void checkDoNotDisturb(std::function<void(std::optional<bool>)> done) = 0;
};

} // namespace orvane
