#pragma once

// What keeps the program from writing the person's files, in the system's terms and in a person's
// words: shared by everything that saves (the settings, the store, the lock beside it), so that a
// full disk, a read-only file system or a missing permission is called the same everywhere.

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace orvane::platform {

struct WriteObstacle {
    std::error_code code;          // no space left, read-only file system, no permission…
    std::filesystem::path where;   // the folder, or the file itself when only the file may not be written
};

// What stands in the way of writing `file` in `folder` now (a full disk, a read-only file system,
// no permission for the folder or for the file), found without writing anything; none when nothing
// is seen in the way. `file` may be empty (a new file in the folder) or missing.
std::optional<WriteObstacle> writeObstacle(const std::filesystem::path& folder, const std::filesystem::path& file = {});

// The cause of a failed write at `where` (a folder, or a file in it) in words a person reads,
// without a capital or a full stop ("the disk that holds /home/ada/.config/Kestrune is full",
// "ORVANE has no permission to write in …"); none for an error that names no cause the person can
// mend.
std::optional<std::string> writeFailureCause(std::error_code code, const std::filesystem::path& where);

} // namespace orvane::platform
