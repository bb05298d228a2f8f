#pragma once

// Real file-system failures for tests: a folder bound read-only onto itself, a small disk that
// fills up. The mounts are made in a mount namespace of the calling thread's own (entered on first
// use, which needs root), so that nothing outside the test sees them; the programs the thread starts
// afterwards see them too. Each mount is undone when dropped.

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace orvane::testing {

class ScopedMount {
public:
    // Why no mount can be made here (not root, no namespace), or nothing when they can.
    static std::optional<std::string> unavailable() {
        static const std::optional<std::string> problem = []() -> std::optional<std::string> {
            if (::geteuid() != 0) return "mounts need root";
            if (::unshare(CLONE_NEWNS) != 0) return std::string("no private mount namespace: ") + std::strerror(errno);
            if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
                return std::string("cannot keep mounts private: ") + std::strerror(errno);
            return std::nullopt;
        }();
        return problem;
    }

    // `folder` (made when missing) bound onto itself read-only, as a read-only bind mount of a
    // person's settings folder is. Nothing when it cannot be made; `problem` says why.
    static std::unique_ptr<ScopedMount> readOnly(const std::filesystem::path& folder, std::string* problem = nullptr) {
        if (!ready(problem)) return nullptr;
        std::filesystem::create_directories(folder);
        if (::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0) return failed("bind", problem);
        std::unique_ptr<ScopedMount> made(new ScopedMount(folder));
        if (::mount(nullptr, folder.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0) return failed("remount", problem);
        return made;
    }

    // A disk of `bytes` at `folder` (made when missing), empty.
    static std::unique_ptr<ScopedMount> smallDisk(const std::filesystem::path& folder, std::size_t bytes, std::string* problem = nullptr) {
        if (!ready(problem)) return nullptr;
        std::filesystem::create_directories(folder);
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
        if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) != 0) return failed("tmpfs", problem);
        return std::unique_ptr<ScopedMount>(new ScopedMount(folder));
    }

    // Fills the disk up with a file of its own; removing that file frees the room again.
    std::filesystem::path fill() const {
        const auto filler = folder_ / "filler";
        std::ofstream out(filler, std::ios::binary);
        const std::string block(4096, 'x');
        while (out.write(block.data(), static_cast<std::streamsize>(block.size()))) out.flush();
        return filler;
    }

    ~ScopedMount() { ::umount2(folder_.c_str(), MNT_DETACH); }
    ScopedMount(const ScopedMount&) = delete;
    ScopedMount& operator=(const ScopedMount&) = delete;

private:
    explicit ScopedMount(std::filesystem::path folder) : folder_(std::move(folder)) {}
    static bool ready(std::string* problem) {
        auto why = unavailable();
        if (why && problem) *problem = *why;
        return !why;
    }
    static std::unique_ptr<ScopedMount> failed(const char* step, std::string* problem) {
        if (problem) *problem = std::string(step) + ": " + std::strerror(errno);
        return nullptr;
    }
    std::filesystem::path folder_;
};

} // namespace orvane::testing
