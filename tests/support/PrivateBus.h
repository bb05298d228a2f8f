#pragma once

#include <string>

namespace orvane::testing {

// A private message bus (dbus-daemon --session) for the lifetime of the object. The address is
// empty when dbus-daemon cannot start.
class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;
    const std::string& address() const { return address_; }

private:
    std::string address_;
    int pid_ = -1;
};

} // namespace orvane::testing
