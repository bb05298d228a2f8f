/*
 * Lists, finds and adds shortcuts in a folder, where a shortcut is either an executable file or a
 * small JSON document that names the Do Not Disturb action. Adding puts a document through the
 * same name and content checks as listing, then installs it by way of a synced temporary file and
 * a rename. Lookup goes through the listing, so both agree on what a shortcut is. The text and
 * descriptor helpers at the top carry the rules these operations share.
 */
#include "platform/shortcuts/ShortcutFolder.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/UUID.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvane::platform::shortcuts {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view documentFormat = "orvane-shortcut";
constexpr std::string_view doNotDisturbAction = "doNotDisturb";
// A shortcut document is a few lines; anything larger is not one.
constexpr std::size_t documentLimit = 64 * 1024;

void fail(std::string* error, std::string reason) {
    if (error) *error = std::move(reason);
}

// A name the listing can carry as one line and the runner reads back unchanged: valid UTF-8, no
// line break inside, no white space at either end (the runner trims it).
bool travelsAsOneLine(std::string_view name) {
    // Emptiness is ruled out first because front() and back() below need at least one character.
    if (name.empty() || !text::isValidUTF8(name)) return false;
    std::u32string scalars = text::toUTF32(name);
    if (std::any_of(scalars.begin(), scalars.end(), isLineBreak)) return false;
    return !text::isWhitespaceOrNewline(scalars.front()) && !text::isWhitespaceOrNewline(scalars.back());
}

// Skipping names with a leading dot also keeps the temporary files of addShortcutDocument out of
// the listing while they are being written.
bool isListableName(std::string_view fileName) {
    return !fileName.starts_with('.') && !fileName.starts_with('-') && travelsAsOneLine(fileName) &&
           !hasControlCharacters(fileName);
}

// Covers the C0 range, DEL and the C1 range. U+2028 and U+2029 are not in it, which is why
// isLineBreak is a separate test.
bool isControlCharacter(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// The length of the UTF-8 sequence that starts `text`; 0 when it starts with no whole one.
std::size_t sequenceLength(std::string_view text) {
    // The shortest valid prefix is exactly one character: for "é" (C3 A9) length 1 fails and
    // length 2 matches.
    for (std::size_t length = 1; length <= std::min<std::size_t>(4, text.size()); ++length)
        if (text::isValidUTF8(text.substr(0, length))) return length;
    return 0;
}

// Owns one descriptor, with -1 for none. Copying is deleted because two owners would close the
// same number twice.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Closes now, reporting whether the close (and so the last write) succeeded.
    bool close() {
        // The field is cleared before closing, so the destructor cannot close the number again,
        // even when this close reports an error.
        int fd = fd_;
        fd_ = -1;
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int fd_;
};

} // namespace

bool isLineBreak(char32_t c) { return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029; }

// A single write may take only part of the data, so the loop drops what was taken and goes on: of
// 10 bytes with 4 taken, 6 remain. On false, some of the data may already have been written.
bool writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR) continue;
        // Zero counts as failure too, since retrying without progress could loop forever.
        if (n <= 0) return false;
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

fs::path shortcutsDirectory() { return paths::configDirectory() / "Shortcuts"; }

bool ensureShortcutsDirectory(const fs::path& folder, std::string* error) {
    // The not_a_directory error is let through so that the check below reports it in its own
    // words.
    if (auto made = paths::createDirectoriesDurably(folder, 0700); made && made != std::errc::not_a_directory) {
        fail(error, folder.string() + ": " + made.message());
        return false;
    }
    struct stat info {};
    // lstat does not follow a link at the end of the path, so a link is refused even when it leads
    // to a folder.
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        fail(error, folder.string() + ": not a folder");
        return false;
    }
    return true;
}

// Looser than the listing's own test: ".hidden" passes here, but findShortcut still finds nothing,
// as the listing skips it.
bool isRefusedName(std::string_view name) {
    return name.empty() || name.starts_with('-') || name.find('/') != std::string_view::npos ||
           hasControlCharacters(name) || name == "." || name == "..";
}

bool hasControlCharacters(std::string_view text) {
    // Text that cannot be decoded counts as having control characters, so callers that refuse on
    // true refuse it as well.
    if (!text::isValidUTF8(text)) return true;
    std::u32string scalars = text::toUTF32(text);
    return std::any_of(scalars.begin(), scalars.end(), isControlCharacter);
}

// Control characters and undecodable bytes come out byte by byte as \xNN, the rest unchanged:
// U+0085, stored as C2 85, becomes "\xC2\x85".
std::string printable(std::string_view text) {
    std::string shown;
    while (!text.empty()) {
        const std::size_t length = sequenceLength(text);
        // At least one byte is taken even where no valid sequence starts, otherwise the loop would
        // never advance.
        const std::string_view piece = text.substr(0, std::max<std::size_t>(length, 1));
        if (length == 0 || isControlCharacter(text::toUTF32(piece)[0])) {
            for (unsigned char byte : piece) {
                // Room for the backslash, the x, two hex digits and the terminating null.
                char escaped[5];
                std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
                shown += escaped;
            }
        } else {
            shown += piece;
        }
        text.remove_prefix(piece.size());
    }
    return shown;
}

std::optional<std::string> readSmallFile(const fs::path& path, std::size_t limit) {
    auto reading = paths::readRegularFile(path, limit, paths::Links::refuse);
    if (!reading.wasRead()) return std::nullopt;
    return std::move(reading.contents);
}

bool isDoNotDisturbDocument(std::string_view contents) {
    try {
        Json document = json::parse(contents);
        if (!document.is_object()) return false;
        auto format = document.find("format");
        auto action = document.find("action");
        // Presence and type are checked before the values are read. Other members of the document
        // are ignored.
        return format != document.end() && action != document.end() && format->is_string() &&
               action->is_string() && format->get<std::string>() == documentFormat &&
               action->get<std::string>() == doNotDisturbAction;
    } catch (const json::DecodingError&) {
        return false;
    }
}

// A folder that cannot be opened gives an empty list, just like an empty folder. The names in the
// result are unique.
std::vector<Shortcut> listShortcuts(const fs::path& folder) {
    std::vector<Shortcut> found;
    DIR* directory = ::opendir(folder.c_str());
    if (!directory) return found;
    int folderFd = ::dirfd(directory);
    while (dirent* entry = ::readdir(directory)) {
        std::string fileName = entry->d_name;
        if (!isListableName(fileName)) continue;
        struct stat info {};
        // Links are not followed, so a link is left out even when it leads to a regular file.
        if (::fstatat(folderFd, fileName.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)) continue;
        fs::path path = folder / fileName;
        if (fileName.size() > documentExtension.size() && fileName.ends_with(documentExtension)) {
            std::string name = fileName.substr(0, fileName.size() - documentExtension.size());
            // The name is checked again without its extension: a space just before the extension
            // is harmless in the file name but would end the shortcut's name.
            if (!isListableName(name)) continue;
            auto contents = readSmallFile(path, documentLimit);
            if (contents && isDoNotDisturbDocument(*contents))
                found.push_back({std::move(name), Shortcut::Kind::doNotDisturb, std::move(path)});
        } else if ((info.st_mode & 0111) && ::faccessat(folderFd, fileName.c_str(), X_OK, AT_EACCESS) == 0) {
            // Reached only without the document extension. An execute bit may be meant for other
            // users, so the effective user's own access was asked for as well.
            found.push_back({std::move(fileName), Shortcut::Kind::executable, std::move(path)});
        }
    }
    ::closedir(directory);
    // By bytes; where a document and an executable share a name, the executable is the shortcut.
    std::sort(found.begin(), found.end(), [](const Shortcut& a, const Shortcut& b) {
        if (a.name != b.name) return a.name < b.name;
        return a.kind == Shortcut::Kind::executable && b.kind != Shortcut::Kind::executable;
    });
    // unique keeps the first of each run of equal names, so it relies on the sort having put the
    // executable first.
    found.erase(std::unique(found.begin(), found.end(),
                            [](const Shortcut& a, const Shortcut& b) { return a.name == b.name; }),
                found.end());
    return found;
}

std::optional<Shortcut> findShortcut(const fs::path& folder, std::string_view name) {
    if (isRefusedName(name)) return std::nullopt;
    for (auto& shortcut : listShortcuts(folder))
        if (shortcut.name == name) return shortcut;
    return std::nullopt;
}

// Installs a copy under the document's own file name, replacing a file already there. All checks
// on the document come before the folder is touched.
bool addShortcutDocument(const fs::path& document, const fs::path& folder, std::string* error) {
    std::string fileName = document.filename().string();
    if (!fileName.ends_with(documentExtension) || fileName.size() == documentExtension.size()) {
        fail(error, fileName + ": not a " + std::string(documentExtension) + " document");
        return false;
    }
    if (!isListableName(fileName) || !isListableName(fileName.substr(0, fileName.size() - documentExtension.size()))) {
        fail(error, fileName + ": not a name a shortcut can have");
        return false;
    }
    // The bytes checked here are the ones written below, so a source that changes meanwhile cannot
    // slip in other contents.
    auto contents = readSmallFile(document, documentLimit);
    if (!contents) {
        fail(error, document.string() + ": cannot be read as a regular file");
        return false;
    }
    if (!isDoNotDisturbDocument(*contents)) {
        fail(error, document.string() + ": not a shortcut document");
        return false;
    }
    if (!ensureShortcutsDirectory(folder, error)) return false;

    // Being in the target folder keeps the rename within one file system, and the random part
    // keeps simultaneous adds apart.
    fs::path temporary = folder / ("." + fileName + "." + UUID::random().string() + ".tmp");
    Fd fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd.valid()) {
        fail(error, temporary.string() + ": " + std::strerror(errno));
        return false;
    }
    // The data is synced before the rename, so that a power cut cannot leave the final name on a
    // file whose contents never reached the disk.
    bool written = writeAll(fd.get(), *contents) && ::fsync(fd.get()) == 0;
    // close() stands first so that it runs even when writing failed.
    written = fd.close() && written;
    fs::path target = folder / fileName;
    // rename never follows a link at the target: a link there is replaced, not written through.
    if (!written || ::rename(temporary.c_str(), target.c_str()) != 0) {
        // The reason is taken from errno before unlink can overwrite it.
        fail(error, target.string() + ": " + std::strerror(errno));
        ::unlink(temporary.c_str());
        return false;
    }
    // Until the folder is synced a power cut may bring the old document back, or none at all.
    Fd folderFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // A failure here returns false although the new document is already in place; the rename is
    // not undone.
    if (!folderFd.valid() || ::fsync(folderFd.get()) != 0) {
        fail(error, folder.string() + ": " + std::strerror(errno));
        return false;
    }
    return true;
}

} // namespace orvane::platform::shortcuts
