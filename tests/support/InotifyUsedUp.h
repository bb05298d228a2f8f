#pragma once

// A process in which inotify gives no more instances, or no more watches, as on a desktop whose
// programs have taken all the user's: for the tests of what still works then.

#include "support/InChildProcess.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace orvane::testing {

enum class InotifyLimit { instances, watches };

// Runs `work` in a child process in which the user's inotify `limit` has been met, and returns what
// it wrote. The child lowers the limit in a user namespace of its own, where the rest of the
// machine keeps its own, and takes what is left. Where it can have no namespace, instances are
// taken from the user's real ones, and given back once `work` calls `giveBack` (after it has met
// the limit): other programs of the user then miss none for longer than that.
inline std::string withInotifyUsedUp(InotifyLimit limit, const std::function<std::string(const std::function<void()>& giveBack)>& work) {
    return inChildProcess([&]() -> std::string {
        const bool ownNamespace = ::unshare(CLONE_NEWUSER) == 0;
        const char* setting = limit == InotifyLimit::instances ? "/proc/sys/user/max_inotify_instances" : "/proc/sys/user/max_inotify_watches";
        if (ownNamespace) {
            std::ofstream lowered(setting);
            lowered << "2\n";
            lowered.flush();
            if (!lowered) return std::string("cannot lower ") + setting;
        } else if (limit == InotifyLimit::watches) {
            return "skip: no user namespace of its own (" + std::string(std::strerror(errno)) + "), and the user's watches are too many to take";
        }
        std::vector<int> taken;
        auto giveBack = [&] {
            for (int fd : taken) ::close(fd);
            taken.clear();
        };
        if (limit == InotifyLimit::instances) {
            for (int fd; taken.size() < 100'000 && (fd = inotify_init1(IN_CLOEXEC)) >= 0;) taken.push_back(fd);
        } else {
            int fd = inotify_init1(IN_CLOEXEC);
            if (fd < 0) return std::string("skip: no inotify instance to take the watches with (") + std::strerror(errno) + ")";
            taken.push_back(fd);
            for (const char* folder : {"/", "/usr", "/etc"})
                if (inotify_add_watch(fd, folder, IN_ATTRIB) < 0) break;
        }
        std::string report = work(giveBack);
        giveBack();
        return report;
    });
}

} // namespace orvane::testing
