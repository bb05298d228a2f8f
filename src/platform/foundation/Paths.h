#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <string>
#include <system_error>
#include <vector>

namespace orvane::platform::paths {

// The user's home folder ($HOME), else the temporary folder.
std::filesystem::path homeDirectory();
// $XDG_DATA_HOME/Kestrune (default ~/.local/share/Kestrune): the store and the program's data.
std::filesystem::path applicationSupportDirectory();
// $XDG_CONFIG_HOME/Kestrune (default ~/.config/Kestrune): user defaults.
std::filesystem::path configDirectory();
// $XDG_CACHE_HOME/Kestrune (default ~/.cache/Kestrune): what the program can make again.
std::filesystem::path cacheDirectory();
// $XDG_RUNTIME_DIR, else Kestrune-<uid> in the temporary folder, made (mode 0700) when missing;
// its owner is for the caller to check.
std::filesystem::path runtimeDirectory();

// Instance in the program's data folder, beside the store, made (mode 0700) when missing: where
// the lock that keeps a second copy off the store lies. Unlike the temporary folder, no other user
// can make it first.
std::filesystem::path instanceDirectory();

// The resource folder R: <dir of the executable>/../share/orvane. Never the current directory.
std::filesystem::path resourceDirectory();
// A path relative to R as the program writes it ("assets/…", "Resources/Sounds/…").
std::filesystem::path resource(const std::string& relativePath);

// Overrides for tests (an empty path restores the default). Each returns the override it replaces,
// so that a test can put back what it found.
std::filesystem::path setApplicationSupportDirectory(std::filesystem::path path);
std::filesystem::path setConfigDirectory(std::filesystem::path path);
std::filesystem::path setResourceDirectory(std::filesystem::path path);

// The running executable's own path.
std::filesystem::path executablePath();

// Creates `folder` (with `mode`, less the umask) and the folders missing above it, as
// create_directories does, and makes each new folder durable: the parent of every folder made is
// fsynced, up to the first folder that existed, so a power cut cannot take a new folder with the
// files later written into it. Nothing to do when the folder exists; an error when it cannot be
// made, is not a folder, or a parent cannot be synced.
std::error_code createDirectoriesDurably(const std::filesystem::path& folder, unsigned mode = 0777);

// Writes `contents` to `path` atomically: a temporary file beside it, fsync, rename, fsync of the
// folder. Creates missing folders durably. Returns false (and leaves any old file untouched) on
// failure; a folder that cannot be synced after the rename is a failure too, though the new file
// may then already be in place. On failure `error` says which step failed and `code` holds the
// system's reason (a read-only file system, no space left), for a caller that tells the person why.
// The temporary file is named "<file>.tmp-<pid>-<n>", n counting this process's writes, so that a
// later start can tell the leftovers of a process that died half-way (see `removeStaleTemporaries`).
bool writeFileAtomically(const std::filesystem::path& path, std::string_view contents, std::string* error = nullptr,
                         std::error_code* code = nullptr);
// The same for a place the person chose (a save panel's answer), whose folder must be there
// already: a mistyped or vanished folder fails the write rather than being made.
bool writeChosenFileAtomically(const std::filesystem::path& path, std::string_view contents, std::string* error = nullptr,
                               std::error_code* code = nullptr);
// The same through a temporary file of the caller's own name beside `path`, for a writer that must
// not share temporary names with other writers of the file.
bool writeFileAtomically(const std::filesystem::path& path, std::string_view contents,
                         const std::filesystem::path& temporary, std::string* error = nullptr);
// The file `path` names once the links in its last part are followed: the path itself when it is
// not a link; relative targets are taken from the link's folder. A link to nothing gives the path it
// points to; a loop of links gives the last link looked at. Writers of a file the person may keep
// elsewhere through a link (a dotfiles folder) write there, so the link stays theirs.
std::filesystem::path linkTarget(const std::filesystem::path& path);
// The ending of a file that cannot be used and is kept aside: "<file>.damaged", then "-2", "-3", ….
inline constexpr std::string_view damagedSuffix = ".damaged";
// Moves `from` (a file, a link, a folder: the entry itself) to the first free name of `file`'s
// damaged ones, never over another (two programs may find the same damage at once), and makes the
// move durable. The name it now has, or none when it could not be moved.
std::optional<std::filesystem::path> keepAside(const std::filesystem::path& from, const std::filesystem::path& file);
// Removes from `folder` (not its subfolders) the temporary files `writeFileAtomically` left there
// for one of `files` (names of files written in that folder), where the process that wrote them is
// gone: the pid in the name runs no more, or runs a process started after the file was last
// written. Only regular files of this user with no other name (no hard link) are removed; anything
// else with a similar name is left. Answers the files removed.
std::vector<std::filesystem::path> removeStaleTemporaries(const std::filesystem::path& folder, const std::vector<std::string>& files);
// Makes the entries of `folder` durable (renames and new files in it). An error when the folder
// cannot be opened or synced.
std::error_code syncFolder(const std::filesystem::path& folder);

// What a read of a file that another program or the person may have put in place found.
struct FileReading {
    enum class Found { read, missing, refused };
    Found found = Found::missing;
    std::string contents;
    // Why it was refused, as the rest of a sentence about the path: "is a named pipe, not a file".
    std::string problem;
    bool wasRead() const { return found == Found::read; }
};
enum class Links { follow, refuse };
// Reads a whole file that someone else may have put in place: the open never waits (a named pipe
// would wait for a writer, a device for input), and anything but a regular file once opened (a
// pipe, a device, a folder) is refused, as is a file larger than `limit` bytes, however it grows
// while it is read. Links are followed unless `links` refuses them; a link to nothing, or a loop
// of links, is there and refused, not missing.
FileReading readRegularFile(const std::filesystem::path& path, std::size_t limit, Links links = Links::follow);
// Why what lies at `path` is no regular file to open, its links followed, as the rest of a sentence
// about the path ("is a named pipe, not a file", "is a link to nothing"); none when it is a regular
// file or nothing is there. For files opened by others' means (a database), looked at first.
std::optional<std::string> notARegularFile(const std::filesystem::path& path);
// Far above what any file of ours holds; the readers that know their file give a smaller limit.
inline constexpr std::size_t defaultReadLimit = std::size_t(64) << 20;
// The whole file, read as above, or no value when it is missing or refused.
std::optional<std::string> readFile(const std::filesystem::path& path, std::size_t limit = defaultReadLimit);

} // namespace orvane::platform::paths
