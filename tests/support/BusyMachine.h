#pragma once

#include "support/ChildProcess.h"

#include <signal.h>

#include <filesystem>
#include <vector>

namespace orvane::testing {

// A machine kept busy, as the program meets one while builds run beside it: `count` processes
// that never rest, at the lowest priority, as a machine loaded that deep. They end with it.
class BusyMachine {
public:
    explicit BusyMachine(int count = 20) {
        std::filesystem::path log = newLogFile("busy");
        for (int i = 0; i < count; ++i) spinners_.push_back(spawnWith({"nice", "-n", "19", "sh", "-c", "while :; do :; done"}, {}, log));
    }
    ~BusyMachine() {
        for (pid_t& spinner : spinners_) stopProcess(spinner, SIGKILL);
    }
    BusyMachine(const BusyMachine&) = delete;
    BusyMachine& operator=(const BusyMachine&) = delete;

private:
    std::vector<pid_t> spinners_;
};

} // namespace orvane::testing
