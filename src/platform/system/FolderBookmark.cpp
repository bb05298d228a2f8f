/*
 * Packs a folder's absolute path with its device and inode numbers into a byte string, and later
 * finds the folder again from those bytes. Resolving tries the stored path first and then the
 * other entries of its old parent; a separate, wider search walks down from a list of roots. Every
 * function that takes the bytes reads them through `decode`, so malformed input ends in an empty
 * or false answer. Nothing is remembered between calls: the file system is asked afresh each time.
 */
#include "platform/system/FolderBookmark.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <deque>
#include <set>
#include <utility>
#include <system_error>

namespace orvane::platform {

namespace fs = std::filesystem;

namespace {
constexpr std::string_view magic = "ORVB";
constexpr std::uint8_t version = 1;
// Magic, version, device, inode and path length add up to 25 bytes, and the path follows. The
// offsets 5, 13 and 21 in `decode` depend on this layout and must change with it.
constexpr std::size_t headerSize = 4 + 1 + 8 + 8 + 4;
constexpr std::size_t maxPathLength = 64 * 1024;

struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

// Following links gives the identity of a link's target, otherwise that of the link itself.
std::optional<FileIdentity> identityOf(const fs::path& path, bool followLinks) {
    struct stat st {};
    int rc = followLinks ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st);
    if (rc != 0) return std::nullopt;
    return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

// Least significant byte first on every machine: 0x0102 in four bytes is 02 01 00 00.
void putInteger(std::string& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

// The caller must already have checked that `offset + bytes` lies within `in`.
std::uint64_t getInteger(std::string_view in, std::size_t offset, int bytes) {
    std::uint64_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= static_cast<std::uint64_t>(static_cast<unsigned char>(in[offset + i])) << (8 * i);
    return value;
}

struct Bookmark {
    fs::path path;
    FileIdentity identity;
};

std::optional<Bookmark> decode(std::string_view bytes) {
    if (bytes.size() < headerSize || bytes.substr(0, 4) != magic) return std::nullopt;
    if (static_cast<std::uint8_t>(bytes[4]) != version) return std::nullopt;
    FileIdentity identity{getInteger(bytes, 5, 8), getInteger(bytes, 13, 8)};
    std::uint64_t length = getInteger(bytes, 21, 4);
    // The size must match exactly: a 10-byte path needs 35 bytes in all, so cut-off and overlong
    // input are both refused.
    if (length == 0 || length > maxPathLength || bytes.size() != headerSize + length) return std::nullopt;
    std::string_view path = bytes.substr(headerSize);
    if (path.front() != '/' || path.find('\0') != std::string_view::npos) return std::nullopt;
    return Bookmark{fs::path(std::string(path)), identity};
}
} // namespace

// "/srv/data/" becomes "/srv/data", while "/" stays. With the slash kept, `parent_path` would give
// the folder itself and not the one that holds it.
fs::path bookmarkPath(const fs::path& path) {
    std::error_code ec;
    fs::path absolute = fs::absolute(path, ec);
    if (ec) absolute = path;
    std::string text = absolute.string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return fs::path(text);
}

std::string makeFolderBookmark(const fs::path& path) {
    fs::path absolute = bookmarkPath(path);
    std::string text = absolute.string();
    // The same bound as in `decode`, so that whatever is written can be read back.
    if (text.empty() || text.size() > maxPathLength) throw FolderBookmarkError("The folder's path cannot be bookmarked.");
    auto identity = identityOf(absolute, true);
    if (!identity) throw FolderBookmarkError(std::string("The folder could not be examined: ") + std::strerror(errno));
    std::string out(magic);
    out.push_back(static_cast<char>(version));
    putInteger(out, identity->device, 8);
    putInteger(out, identity->inode, 8);
    putInteger(out, text.size(), 4);
    out += text;
    return out;
}

std::optional<ResolvedFolderBookmark> resolveFolderBookmark(std::string_view bytes) {
    auto bookmark = decode(bytes);
    if (!bookmark) return std::nullopt;
    auto here = identityOf(bookmark->path, true);
    if (here && *here == bookmark->identity) return ResolvedFolderBookmark{bookmark->path, false};

    // Renamed within the folder that held it: the same inode under another name. Symbolic links
    // are passed over so that a link to the folder is never taken for the folder itself.
    std::error_code ec;
    fs::path parent = bookmark->path.parent_path();
    for (fs::directory_iterator it(parent, ec), end; !ec && it != end; it.increment(ec)) {
        auto candidate = identityOf(it->path(), false);
        if (candidate && *candidate == bookmark->identity) return ResolvedFolderBookmark{it->path(), true};
    }

    // Another item took the old name; it is what the user sees under the path now.
    if (here) return ResolvedFolderBookmark{bookmark->path, true};
    return std::nullopt;
}

// Links are followed, so a link to the folder counts as the folder here, unlike in the sibling
// scan above.
bool bookmarkIdentifies(std::string_view bytes, const fs::path& path) {
    auto bookmark = decode(bytes);
    if (!bookmark) return false;
    auto identity = identityOf(path, true);
    return identity && *identity == bookmark->identity;
}

// Bytes that cannot be decoded leave the roots empty, without even `home`.
MovedFolderSearch movedFolderSearch(std::string_view bytes, const fs::path& home) {
    MovedFolderSearch search;
    auto bookmark = decode(bytes);
    if (!bookmark) return search;
    std::error_code ec;
    // For /srv/data/work/notes this gives /srv/data/work, /srv/data and /srv; "/" has no relative
    // part and ends the loop.
    for (fs::path ancestor = bookmark->path.parent_path(); ancestor.has_relative_path(); ancestor = ancestor.parent_path())
        if (fs::is_directory(ancestor, ec)) search.roots.push_back(ancestor);
    if (!home.empty()) search.roots.push_back(bookmarkPath(home));
    return search;
}

std::optional<fs::path> findMovedFolder(std::string_view bytes, const MovedFolderSearch& search) {
    auto bookmark = decode(bytes);
    if (!bookmark) return std::nullopt;
    std::size_t looked = 0;
    // Shared by all roots, because a later ancestor contains the nearer ones; listing them again
    // would use up the entry limit.
    std::set<std::pair<std::uint64_t, std::uint64_t>> searched;   // folders already listed
    for (const auto& root : search.roots) {
        // Breadth first: a folder moved nearby is found before the search wanders off.
        std::deque<std::pair<fs::path, int>> pending{{root, 0}};
        while (!pending.empty()) {
            // Moved into a pair of its own, since `pop_front` destroys the element.
            auto [folder, level] = std::move(pending.front());
            pending.pop_front();
            auto identity = identityOf(folder, false);
            if (!identity || !searched.insert({identity->device, identity->inode}).second) continue;
            std::error_code ec;
            for (fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
                 !ec && it != end; it.increment(ec)) {
                // Files and hidden entries count too, and passing the limit ends the whole search,
                // not just this root.
                if (++looked > search.entryLimit) return std::nullopt;
                const fs::path& entry = it->path();
                std::string name = entry.filename().string();
                if (name.empty() || name.front() == '.') continue;
                struct stat st {};
                if (::lstat(entry.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;   // links are not folders
                FileIdentity found{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
                // Compared before the depth check: with a depth of 4, folders four levels below a
                // root are still recognised, though not listed.
                if (found == bookmark->identity) return entry;
                // A folder renamed stays on its file system: others cannot hold it.
                if (found.device == bookmark->identity.device && level + 1 < search.depth)
                    pending.emplace_back(entry, level + 1);
            }
        }
    }
    return std::nullopt;
}

} // namespace orvane::platform
