#include "persistence/store/StoreError.h"

#include <sqlite3.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace orvane {

namespace {
constexpr unsigned long long fullDiskMargin = 64 * 1024;
} // namespace

bool StoreError::isReadFailure() const {
    switch (code_ & 0xff) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_FORMAT: return true;
    case SQLITE_IOERR: return code_ == SQLITE_IOERR_READ || code_ == SQLITE_IOERR_SHORT_READ;
    default: return false;
    }
}

bool StoreError::isFullDisk(const std::filesystem::path& folder) const {
    if ((code_ & 0xff) == SQLITE_FULL) return true;
    if ((code_ & 0xff) != SQLITE_IOERR || isReadFailure()) return false;
    struct statvfs space {};
    if (::statvfs(folder.c_str(), &space) != 0) return false;
    // Less than a few of the engine's pages: the blocks kept for the system's own user count for
    // that user only.
    unsigned long long blocks = ::geteuid() == 0 ? space.f_bfree : space.f_bavail;
    return blocks * space.f_frsize < fullDiskMargin;
}

} // namespace orvane
