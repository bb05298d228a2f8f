#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

namespace orvane::testing {

// A private message bus (dbus-daemon) for the lifetime of the object. It knows only the services
// whose files lie in the folders it is given, never the machine's own: a bus with none starts
// nothing on demand. The address is empty when dbus-daemon cannot start; `log()` then says why.
class PrivateBus {
public:
    PrivateBus();
    // `environment` is set on top of ours for the daemon and so for every service the bus starts
    // on demand (HOME and the XDG folders of a temporary home keep such services off the user's
    // data). The daemon runs in a process group of its own, and those services with it: all of
    // them end with the bus.
    explicit PrivateBus(const std::map<std::string, std::string>& environment,
                        const std::vector<std::filesystem::path>& serviceFolders = {});
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;
    const std::string& address() const { return address_; }
    // Where the daemon and the services it started write.
    const std::filesystem::path& log() const { return log_; }
    // Its configuration's folder, removed with the bus.
    const std::filesystem::path& folder() const { return folder_; }

private:
    std::string address_;
    std::filesystem::path folder_;
    std::filesystem::path log_;
    pid_t pid_ = -1;
};

} // namespace orvane::testing
