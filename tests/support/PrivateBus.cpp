#include "support/PrivateBus.h"

#include "support/ChildProcess.h"

#include <fcntl.h>
#include <unistd.h>

namespace orvane::testing {

PrivateBus::PrivateBus() : PrivateBus(std::map<std::string, std::string>{}) {}

PrivateBus::PrivateBus(const std::map<std::string, std::string>& environment,
                       const std::vector<std::filesystem::path>& serviceFolders) {
    char pattern[] = "/tmp/orvane-bus-XXXXXX";
    if (!::mkdtemp(pattern)) return;
    folder_ = pattern;
    const auto configuration = writePrivateBusConfiguration(folder_, serviceFolders);
    log_ = newLogFile("dbus-daemon");
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return;
    pid_ = spawnProcess({"dbus-daemon", "--config-file=" + configuration.string(), "--nofork", "--nopidfile",
                         "--print-address=3"},
                        environmentWith(environment), {.output = log_, .errors = {}, .passedAsThree = fds[1]});
    ::close(fds[1]);
    if (pid_ < 0) {
        ::close(fds[0]);
        return;
    }
    // Bounded: the daemon announces itself at once or never.
    address_ = readAnnouncement(fds[0]);
}

PrivateBus::~PrivateBus() {
    // The group is the daemon's own (its id is the daemon's): the services it started go too.
    stopProcess(pid_);
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
}

} // namespace orvane::testing
