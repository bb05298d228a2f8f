#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace orvane::platform::display {

// What the desktop hands a command it starts so that the window the command asks for may take
// the keyboard: a startup notification's id (DESKTOP_STARTUP_ID) and an activation token
// (XDG_ACTIVATION_TOKEN). Either may be empty.
struct LaunchActivation {
    std::string startupId;
    std::string activationToken;
    bool operator==(const LaunchActivation&) const = default;

    bool empty() const { return startupId.empty() && activationToken.empty(); }
    // The display server's time of what started the command, as a startup id ends with it
    // ("..._TIME12345"); none when it names none.
    std::optional<std::uint32_t> time() const;
};

} // namespace orvane::platform::display
