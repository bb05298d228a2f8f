#pragma once

#include <map>
#include <string>

namespace orvane::testing {

// A private message bus (dbus-daemon --session) for the lifetime of the object. The address is
// empty when dbus-daemon cannot start.
class PrivateBus {
public:
    PrivateBus();
    // `environment` is set on top of ours for the daemon and so for every service the bus starts
    // on demand (HOME and the XDG folders of a temporary home keep such services off the user's
    // data). The daemon runs in a process group of its own, and those services with it: all of
    // them end with the bus.
    explicit PrivateBus(const std::map<std::string, std::string>& environment);
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;
    const std::string& address() const { return address_; }

private:
    std::string address_;
    int pid_ = -1;
};

} // namespace orvane::testing
