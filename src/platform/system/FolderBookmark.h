#pragma once

// Bookmarks that find a folder again after a restart, in place of the security-scoped bookmarks
// Linux does not have. The bytes are opaque to callers and versioned: the folder's absolute path
// together with the device and inode it had, so a folder renamed within its parent is still found.

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::platform {

// The item could not be examined when making a bookmark.
class FolderBookmarkError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ResolvedFolderBookmark {
    std::filesystem::path path;
    // The item is no longer where the bookmark last saw it (it was renamed, or another item took
    // its place); a fresh bookmark should be made.
    bool isStale = false;

    bool operator==(const ResolvedFolderBookmark&) const = default;
};

// The path as a bookmark keeps it: absolute, without trailing slashes.
std::filesystem::path bookmarkPath(const std::filesystem::path& path);

// Throws FolderBookmarkError when the item cannot be examined.
std::string makeFolderBookmark(const std::filesystem::path& path);

// Where the bookmarked item is now, or nothing when it is gone or the bytes are not a bookmark.
// The item at the returned path may no longer be a folder; the caller checks.
std::optional<ResolvedFolderBookmark> resolveFolderBookmark(std::string_view bytes);

// Whether the item at `path` is the one the bookmark was made for (the same device and inode).
bool bookmarkIdentifies(std::string_view bytes, const std::filesystem::path& path);

// A bounded search for a bookmarked folder that was moved out of the folder that held it.
struct MovedFolderSearch {
    std::vector<std::filesystem::path> roots;   // searched in this order
    int depth = 4;                              // levels of folders below each root
    std::size_t entryLimit = 20000;             // entries looked at in all, over every root
};

// Where a folder moved from the bookmark's path most likely went: the old path's ancestors that
// still exist, nearest first (the file system's root left out), then `home`.
MovedFolderSearch movedFolderSearch(std::string_view bytes, const std::filesystem::path& home);

// The folder the bookmark names, found by its device and inode below the search's roots. Hidden
// folders, symbolic links and other file systems are not entered, and the search gives up after
// its entry limit. Touches nothing but the file system: safe on any thread.
std::optional<std::filesystem::path> findMovedFolder(std::string_view bytes, const MovedFolderSearch& search);

} // namespace orvane::platform
