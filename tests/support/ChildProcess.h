#pragma once

// Starting the built program and its helpers (an X server, a message bus) from a test or a
// measurement, and reading what they write. Header-only, so measurements outside the test
// programs use it too.

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace orvane::testing {

// Our environment with `environment`'s variables set over it, as "NAME=value" entries.
inline std::vector<std::string> environmentWith(const std::map<std::string, std::string>& environment) {
    std::vector<std::string> variables;
    for (char** entry = environ; *entry; ++entry) {
        std::string variable = *entry;
        if (!environment.contains(variable.substr(0, variable.find('=')))) variables.push_back(std::move(variable));
    }
    for (const auto& [name, value] : environment) variables.push_back(name + "=" + value);
    return variables;
}

// Starts `argv` with exactly `variables` ("NAME=value") as its environment, its standard output
// appended to `output` and its standard error to `errors` (empty: to `output` as well). The
// process id, or -1 when it cannot start.
inline pid_t spawnWithExactly(std::vector<std::string> argv, std::vector<std::string> variables,
                              const std::filesystem::path& output, const std::filesystem::path& errors = {}) {
    std::vector<char*> envp;
    for (auto& v : variables) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (errors.empty()) posix_spawn_file_actions_adddup2(&actions, 1, 2);
    else posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

// Starts `argv` with `environment` on top of ours, its standard output and error appended to
// `output`. The process id, or -1 when it cannot start.
inline pid_t spawnWith(std::vector<std::string> argv, const std::map<std::string, std::string>& environment,
                       const std::filesystem::path& output) {
    return spawnWithExactly(std::move(argv), environmentWith(environment), output);
}

inline std::string contentsOf(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The first complete line of `file` for which `wanted` holds, once a helper has written it;
// empty when none comes within `limit`. Helpers announce a display number or a bus address so.
template <class Wanted>
std::string awaitLine(const std::filesystem::path& file, Wanted wanted, std::chrono::seconds limit = std::chrono::seconds(20)) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        std::istringstream lines(contentsOf(file));
        for (std::string line; std::getline(lines, line) && lines.good();)
            if (wanted(line)) return line;
        poll(nullptr, 0, 20);
    }
    return {};
}

inline bool isDisplayNumber(const std::string& line) {
    return !line.empty() && line.find_first_not_of("0123456789") == std::string::npos;
}

} // namespace orvane::testing
