#pragma once

#include "support/PrivateBus.h"
#include "support/TempDirectory.h"

#include <string>
#include <sys/types.h>

namespace orvane::testing {

// A private accessibility bus with the AT-SPI registry on it, as the desktop runs one: the bus
// launcher of at-spi2-core on a private session bus of its own, in a home of its own, with no
// display. The launcher, its bus and the registry (started on demand) form one process group,
// which ends with the object. Empty addresses when it cannot start.
class AccessibilityBus {
public:
    AccessibilityBus();
    ~AccessibilityBus();
    AccessibilityBus(const AccessibilityBus&) = delete;
    AccessibilityBus& operator=(const AccessibilityBus&) = delete;

    // One for the whole test program: assistive technology's library (libatspi) keeps the bus
    // it first met for the life of the process.
    static AccessibilityBus& shared();

    const std::string& address() const { return address_; }
    const std::string& sessionAddress() const { return session_.address(); }

private:
    TempDirectory home_;
    PrivateBus session_;
    pid_t launcher_ = -1;
    std::string address_;
};

} // namespace orvane::testing
