#pragma once

// Which processes carry a test program's run mark (see ChildProcess.h): read from their
// environment as it was when they started, which a process cannot take back. Header-only and
// without allocations beyond the strings, for the reaper and for the tests that count what is left.

#include <dirent.h>
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::testing {

// Whether process `pid` started with `mark` among the marks of its run.
inline bool carriesRunMark(pid_t pid, std::string_view mark) {
    const std::string path = "/proc/" + std::to_string(pid) + "/environ";
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    std::string environment;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) environment.append(buffer, static_cast<size_t>(n));
    ::close(fd);
    constexpr std::string_view name = "ORVANE_TEST_RUN=";
    for (size_t start = 0; start < environment.size();) {
        size_t end = environment.find('\0', start);
        if (end == std::string::npos) end = environment.size();
        const std::string_view entry(environment.data() + start, end - start);
        if (entry.starts_with(name)) {
            const std::string_view marks = entry.substr(name.size());
            for (size_t from = 0; from <= marks.size();) {
                size_t to = marks.find(':', from);
                if (to == std::string_view::npos) to = marks.size();
                if (marks.substr(from, to - from) == mark) return true;
                from = to + 1;
            }
        }
        start = end + 1;
    }
    return false;
}

// The processes (other than this one) that carry `mark`. A process that has ended but not yet been
// collected has no environment left, and is not among them.
inline std::vector<pid_t> processesCarrying(std::string_view mark) {
    std::vector<pid_t> found;
    DIR* proc = ::opendir("/proc");
    if (!proc) return found;
    const pid_t self = ::getpid();
    while (dirent* entry = ::readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (!end || *end != '\0' || pid <= 1 || pid == self) continue;
        if (carriesRunMark(static_cast<pid_t>(pid), mark)) found.push_back(static_cast<pid_t>(pid));
    }
    ::closedir(proc);
    return found;
}

} // namespace orvane::testing
