#include "persistence/store/StoreError.h"

#include <sqlite3.h>

namespace orvane {

bool StoreError::isReadFailure() const {
    switch (code_ & 0xff) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_FORMAT: return true;
    case SQLITE_IOERR: return code_ == SQLITE_IOERR_READ || code_ == SQLITE_IOERR_SHORT_READ;
    default: return false;
    }
}

} // namespace orvane
