/*
 * Sorts failures by the primary result code in the low byte, and I/O errors further by the whole
 * extended code.
 */
#include "persistence/store/StoreError.h"

#include "platform/foundation/WriteObstacle.h"

#include <sqlite3.h>

namespace orvane {

bool StoreError::isReadFailure() const {
    switch (code_ & 0xff) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_FORMAT: return true;
    // For example, SQLITE_IOERR_READ is 266: its low byte, 10, is SQLITE_IOERR.
    case SQLITE_IOERR: return code_ == SQLITE_IOERR_READ || code_ == SQLITE_IOERR_SHORT_READ;
    default: return false;
    }
}

bool StoreError::isRefusedWrite() const {
    switch (code_ & 0xff) {
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_CANTOPEN:
    case SQLITE_FULL: return true;
    case SQLITE_IOERR: return !isReadFailure();
    default: return false;
    }
}

bool StoreError::isFullDisk(const std::filesystem::path& folder) const {
    if ((code_ & 0xff) == SQLITE_FULL) return true;
    if ((code_ & 0xff) != SQLITE_IOERR || isReadFailure()) return false;
    // A failed write may not name its cause, so the file system is asked, and only then.
    auto obstacle = platform::writeObstacle(folder);
    return obstacle && obstacle->code == std::errc::no_space_on_device;
}

} // namespace orvane
