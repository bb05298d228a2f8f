#pragma once

// A small file system of its own for a test that needs a disk to fill up: a tmpfs mounted over a
// folder in a child process's private mount namespace, so that nothing of it outlives the child or
// reaches the machine's own mounts.

#include "support/InChildProcess.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace orvane::testing {

// What `work` said, run in a child process with a tmpfs of `bytes` over `folder`; "skip: …" when
// no such file system can be had here (not root, no mount namespaces).
inline std::string onASmallDisk(const std::filesystem::path& folder, std::size_t bytes, const std::function<std::string()>& work) {
    return inChildProcess([&] {
        std::string size = "size=" + std::to_string(bytes);
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", folder.c_str(), "tmpfs", 0, size.c_str()) != 0)
            return std::string("skip: no tmpfs of our own: ") + std::strerror(errno);
        return work();
    });
}

// Fills the file system of `folder` to the last block with a file there.
inline void fillUp(const std::filesystem::path& folder) {
    int fd = ::open((folder / "filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return;
    std::vector<char> block(4096, 'x');
    while (::write(fd, block.data(), block.size()) > 0) {}
    while (::write(fd, block.data(), 1) > 0) {}
    ::close(fd);
}

} // namespace orvane::testing
