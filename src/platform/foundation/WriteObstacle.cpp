#include "platform/foundation/WriteObstacle.h"

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>

namespace orvane::platform {

namespace {
// Less room than a few of a database's pages counts as none: the blocks kept back for the
// system's own user are not the person's.
constexpr unsigned long long fullDiskMargin = 64 * 1024;

WriteObstacle obstacle(int error, const std::filesystem::path& where) { return {std::error_code(error, std::system_category()), where}; }
} // namespace

std::optional<WriteObstacle> writeObstacle(const std::filesystem::path& folder, const std::filesystem::path& file) {
    struct statvfs space {};
    if (::statvfs(folder.c_str(), &space) != 0) return obstacle(errno, folder);
    if (space.f_flag & ST_RDONLY) return obstacle(EROFS, folder);
    unsigned long long blocks = ::geteuid() == 0 ? space.f_bfree : space.f_bavail;
    if (blocks * space.f_frsize < fullDiskMargin) return obstacle(ENOSPC, folder);
    // The effective ids decide, as they do for the write itself.
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) return obstacle(errno, folder);
    if (!file.empty() && ::faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) != 0 && errno != ENOENT) return obstacle(errno, file);
    return std::nullopt;
}

std::optional<std::string> writeFailureCause(std::error_code code, const std::filesystem::path& where) {
    if (code.category() != std::system_category() && code.category() != std::generic_category()) return std::nullopt;
    std::error_code ignored;
    switch (code.value()) {
    case ENOSPC: return "the disk that holds " + where.string() + " is full";
    case EDQUOT: return "your disk quota for " + where.string() + " is used up";
    case EROFS: return where.string() + " is on a read-only file system";
    case EACCES:
    case EPERM:
        return "ORVANE has no permission to write " + std::string(std::filesystem::is_directory(where, ignored) ? "in " : "") + where.string();
    default: return std::nullopt;
    }
}

} // namespace orvane::platform
