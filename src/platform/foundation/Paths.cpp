#include "platform/foundation/Paths.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <limits>
#include <sstream>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <utility>

namespace orvane::platform::paths {

namespace fs = std::filesystem;

namespace {
std::mutex overridesMutex;
fs::path supportOverride;
fs::path configOverride;
fs::path resourceOverride;

// An XDG base directory: the variable when it holds an absolute path, else the default under home.
fs::path xdgDirectory(const char* variable, const char* fallback) {
    const char* value = std::getenv(variable);
    if (value && *value == '/') return value;
    return homeDirectory() / fallback;
}
} // namespace

fs::path homeDirectory() {
    const char* home = std::getenv("HOME");
    if (home && *home) return home;
    return fs::temp_directory_path();
}

fs::path applicationSupportDirectory() {
    std::lock_guard lock(overridesMutex);
    if (!supportOverride.empty()) return supportOverride;
    return xdgDirectory("XDG_DATA_HOME", ".local/share") / "Kestrune";
}

fs::path configDirectory() {
    std::lock_guard lock(overridesMutex);
    if (!configOverride.empty()) return configOverride;
    return xdgDirectory("XDG_CONFIG_HOME", ".config") / "Kestrune";
}

fs::path cacheDirectory() { return xdgDirectory("XDG_CACHE_HOME", ".cache") / "Kestrune"; }

fs::path runtimeDirectory() {
    const char* value = std::getenv("XDG_RUNTIME_DIR");
    if (value && *value == '/') return value;
    // The temporary folder is shared with every other user: a folder of this user's own in it,
    // made for this user alone. Another user may have made one of that name first, so whoever
    // puts something in it checks that it is still this user's.
    auto folder = fs::temp_directory_path() / ("Kestrune-" + std::to_string(::getuid()));
    ::mkdir(folder.c_str(), 0700);
    return folder;
}

fs::path instanceDirectory() {
    auto folder = applicationSupportDirectory() / "Instance";
    // Made for this user alone whatever the umask, so that the lock's check of it holds.
    if (!createDirectoriesDurably(folder.parent_path()) && ::mkdir(folder.c_str(), 0700) == 0) ::chmod(folder.c_str(), 0700);
    return folder;
}

fs::path executablePath() {
    std::error_code error;
    auto path = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::path() : path;
}

fs::path resourceDirectory() {
    {
        std::lock_guard lock(overridesMutex);
        if (!resourceOverride.empty()) return resourceOverride;
    }
    auto exe = executablePath();
    if (exe.empty()) return fs::path("/usr/share/orvane");
    return (exe.parent_path().parent_path() / "share" / "orvane").lexically_normal();
}

fs::path resource(const std::string& relativePath) { return resourceDirectory() / relativePath; }

fs::path setApplicationSupportDirectory(fs::path path) {
    std::lock_guard lock(overridesMutex);
    return std::exchange(supportOverride, std::move(path));
}
fs::path setConfigDirectory(fs::path path) {
    std::lock_guard lock(overridesMutex);
    return std::exchange(configOverride, std::move(path));
}
fs::path setResourceDirectory(fs::path path) {
    std::lock_guard lock(overridesMutex);
    return std::exchange(resourceOverride, std::move(path));
}

namespace {

std::error_code lastError() { return {errno, std::system_category()}; }

} // namespace

std::error_code syncFolder(const fs::path& folder) {
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return lastError();
    std::error_code result;
    if (::fsync(fd) != 0) result = lastError();
    ::close(fd);
    return result;
}

std::error_code createDirectoriesDurably(const fs::path& folder, unsigned mode) {
    fs::path target = folder;
    if (!target.has_filename()) target = target.parent_path();   // "a/b/" names "a/b"
    // The folders to make, deepest first, up to the first that exists.
    std::vector<fs::path> missing;
    for (fs::path at = target; !at.empty();) {
        struct stat info {};
        if (::stat(at.c_str(), &info) == 0) {
            if (at == target && !S_ISDIR(info.st_mode)) return std::make_error_code(std::errc::not_a_directory);
            break;
        }
        if (errno != ENOENT) return lastError();
        missing.push_back(at);
        fs::path up = at.parent_path();
        if (up == at) break;
        at = std::move(up);
    }
    for (auto made = missing.rbegin(); made != missing.rend(); ++made)
        if (::mkdir(made->c_str(), *made == target ? static_cast<mode_t>(mode) : 0777) != 0 && errno != EEXIST)
            return lastError();
    // Each new folder's entry lives in its parent: the first folder that existed, then the new ones.
    for (auto made = missing.rbegin(); made != missing.rend(); ++made)
        if (auto error = syncFolder(made->parent_path())) return error;
    return {};
}

namespace {

// Writes through `temporary` (opened with `flags`), fsyncs it, renames it over `path` and fsyncs
// the folder.
bool writeThrough(const fs::path& path, std::string_view contents, const fs::path& temporary, int flags,
                  std::string* error, std::error_code* errorCode = nullptr, bool makesFolders = true) {
    // Reports the failing step with the errno it set, after removing the temporary file.
    std::optional<fs::path> leftover;
    auto fail = [&](const std::string& what, int code) {
        if (leftover) ::unlink(leftover->c_str());
        if (error) *error = what + ": " + std::strerror(code);
        if (errorCode) *errorCode = std::error_code(code, std::system_category());
        return false;
    };
    auto folder = path.parent_path();
    if (!folder.empty() && makesFolders)
        if (auto made = createDirectoriesDurably(folder)) return fail("cannot create " + folder.string(), made.value());

    int fd = ::open(temporary.c_str(), flags | O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return fail("cannot create " + temporary.string(), errno);
    leftover = temporary;
    const char* data = contents.data();
    std::size_t left = contents.size();
    while (left > 0) {
        ssize_t n = ::write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            int code = errno;
            ::close(fd);
            return fail("cannot write " + temporary.string(), code);
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) {
        int code = errno;
        ::close(fd);
        return fail("cannot flush " + temporary.string(), code);
    }
    if (::close(fd) != 0) return fail("cannot close " + temporary.string(), errno);
    if (::rename(temporary.c_str(), path.c_str()) != 0) return fail("cannot replace " + path.string(), errno);
    leftover.reset();
    // Make the rename itself durable; until then a power cut may bring the old file back.
    if (auto synced = syncFolder(folder)) return fail("cannot flush " + (folder.empty() ? fs::path(".") : folder).string(), synced.value());
    return true;
}

constexpr std::string_view temporaryInfix = ".tmp-";

} // namespace

namespace {

bool writeNumbered(const fs::path& path, std::string_view contents, std::string* error, std::error_code* code, bool makesFolders) {
    // Numbered by this process alone: its pid and the count name the write, so that a later start
    // can tell a leftover of ours from a file of the person's with a similar name. A name taken
    // all the same (a leftover of an earlier process that had this pid) gives way to the next.
    static std::atomic<unsigned long long> writes{0};
    std::error_code failure;
    for (int attempt = 0;; ++attempt) {
        auto temporary = path;
        temporary += std::string(temporaryInfix) + std::to_string(::getpid()) + "-" + std::to_string(++writes);
        if (writeThrough(path, contents, temporary, O_EXCL | O_NOFOLLOW, error, &failure, makesFolders)) return true;
        if (failure != std::errc::file_exists || attempt == 100) break;
    }
    if (code) *code = failure;
    return false;
}

} // namespace

bool writeFileAtomically(const fs::path& path, std::string_view contents, std::string* error, std::error_code* code) {
    return writeNumbered(path, contents, error, code, true);
}

bool writeChosenFileAtomically(const fs::path& path, std::string_view contents, std::string* error, std::error_code* code) {
    return writeNumbered(path, contents, error, code, false);
}

bool writeFileAtomically(const fs::path& path, std::string_view contents, const fs::path& temporary,
                         std::string* error) {
    // A leftover of an earlier attempt that died half-way is simply written over.
    return writeThrough(path, contents, temporary, O_TRUNC | O_NOFOLLOW, error);
}

namespace {

// "1 MB", "64 KB", "300 bytes": a limit as a person reads it.
std::string sizeText(std::size_t bytes) {
    if (bytes >= (std::size_t(1) << 20) && bytes % (std::size_t(1) << 20) == 0) return std::to_string(bytes >> 20) + " MB";
    if (bytes >= 1024 && bytes % 1024 == 0) return std::to_string(bytes >> 10) + " KB";
    return std::to_string(bytes) + " bytes";
}

std::string kindProblem(mode_t mode) {
    if (S_ISDIR(mode)) return "is a folder, not a file";
    if (S_ISFIFO(mode)) return "is a named pipe, not a file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device, not a file";
    if (S_ISSOCK(mode)) return "is a socket, not a file";
    return "is not a regular file";
}

} // namespace

FileReading readRegularFile(const fs::path& path, std::size_t limit, Links links) {
    FileReading reading;
    auto refuse = [&](std::string problem) {
        reading.found = FileReading::Found::refused;
        reading.problem = std::move(problem);
        reading.contents.clear();
        return reading;
    };
    // Read directly: a stream opens a folder without complaint and then reads it as empty.
    int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | (links == Links::refuse ? O_NOFOLLOW : 0);
    int fd = ::open(path.c_str(), flags);
    if (fd < 0) {
        int code = errno;
        struct stat entry {};
        if (code == ENOENT && ::lstat(path.c_str(), &entry) == 0 && S_ISLNK(entry.st_mode)) return refuse("is a link to nothing");
        if (code == ENOENT || code == ENOTDIR) return reading;
        if (code == ELOOP) return refuse(links == Links::refuse ? "is a link, which is not followed" : "is a loop of links");
        return refuse(std::string("cannot be opened (") + std::strerror(code) + ")");
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info {};
    if (::fstat(fd, &info) != 0) return refuse(std::string("cannot be read (") + std::strerror(errno) + ")");
    if (!S_ISREG(info.st_mode)) return refuse(kindProblem(info.st_mode));
    if (info.st_size < 0 || static_cast<std::size_t>(info.st_size) > limit) return refuse("is larger than " + sizeText(limit));
    reading.contents.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return refuse(std::string("cannot be read (") + std::strerror(errno) + ")");
        if (n == 0) break;
        // A file that grows while it is read (or one whose size the system cannot tell ahead).
        if (reading.contents.size() + static_cast<std::size_t>(n) > limit) return refuse("is larger than " + sizeText(limit));
        reading.contents.append(buffer, static_cast<std::size_t>(n));
    }
    reading.found = FileReading::Found::read;
    return reading;
}

std::optional<std::string> notARegularFile(const fs::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) return S_ISREG(info.st_mode) ? std::nullopt : std::optional(kindProblem(info.st_mode));
    int code = errno;
    struct stat entry {};
    if (code == ENOENT && ::lstat(path.c_str(), &entry) == 0 && S_ISLNK(entry.st_mode))
        return "is a link to nothing (" + linkTarget(path).string() + " does not exist)";
    if (code == ENOENT || code == ENOTDIR) return std::nullopt;
    if (code == ELOOP) return "is a loop of links";
    return std::string("cannot be looked at (") + std::strerror(code) + ")";
}

fs::path linkTarget(const fs::path& path) {
    fs::path at = path;
    // As many links as the system itself follows before it calls it a loop.
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code error;
        fs::path next = fs::read_symlink(at, error);
        if (error) break;
        at = next.is_absolute() ? next : at.parent_path() / next;
    }
    return at;
}

std::optional<fs::path> keepAside(const fs::path& from, const fs::path& file) {
    for (int n = 1; n <= 1000; ++n) {
        fs::path to = file;
        to += std::string(damagedSuffix) + (n == 1 ? "" : "-" + std::to_string(n));
        if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
            syncFolder(file.parent_path());
            return to;
        }
        if (errno == EEXIST) continue;
        // A file system that cannot promise it: look first.
        if (errno == EINVAL) {
            struct stat info {};
            if (::lstat(to.c_str(), &info) == 0) continue;
            if (::rename(from.c_str(), to.c_str()) == 0) {
                syncFolder(file.parent_path());
                return to;
            }
        }
        return std::nullopt;
    }
    return std::nullopt;
}

namespace {

bool allDigits(std::string_view text) {
    return !text.empty() && text.size() <= 19 && text.find_first_not_of("0123456789") == std::string_view::npos;
}

std::chrono::system_clock::time_point timeOf(const timespec& at) {
    return std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::seconds(at.tv_sec) + std::chrono::nanoseconds(at.tv_nsec)));
}

// When the process `pid` started, or none when it runs no more (or cannot be looked at).
std::optional<std::chrono::system_clock::time_point> processStart(pid_t pid) {
    // The 22nd field of its stat line, in clock ticks after the boot; the name (2nd, in brackets)
    // may hold spaces, so counting starts after its closing bracket.
    auto line = readFile("/proc/" + std::to_string(pid) + "/stat", 4096);
    auto bootLine = readFile("/proc/stat", std::size_t(1) << 20);
    if (!line || !bootLine) return std::nullopt;
    auto close = line->rfind(')');
    if (close == std::string::npos) return std::nullopt;
    std::istringstream fields(line->substr(close + 1));
    std::string field;
    for (int index = 3; index <= 22 && fields >> field; ++index)
        if (index == 22) {
            auto at = bootLine->find("\nbtime ");
            if (at == std::string::npos || !allDigits(field)) return std::nullopt;
            long long boot = std::strtoll(bootLine->c_str() + at + 7, nullptr, 10);
            double ticks = static_cast<double>(std::stoull(field)) / static_cast<double>(::sysconf(_SC_CLK_TCK));
            return std::chrono::system_clock::time_point(std::chrono::seconds(boot)) +
                   std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::duration<double>(ticks));
        }
    return std::nullopt;
}

} // namespace

std::vector<fs::path> removeStaleTemporaries(const fs::path& folder, const std::vector<std::string>& files) {
    // The boot time is whole seconds and a process's start is counted in ticks: a little slack, so
    // that a file written as its writer started is never taken for a leftover of an earlier one.
    constexpr auto slack = std::chrono::seconds(2);
    std::vector<fs::path> removed;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const fs::path entry = it->path();
        const std::string name = entry.filename().string();
        // "<file>.tmp-<pid>-<n>", for one of the files written in this folder.
        std::string_view rest;
        for (const std::string& file : files) {
            const std::string prefix = file + std::string(temporaryInfix);
            if (name.size() > prefix.size() && name.starts_with(prefix)) rest = std::string_view(name).substr(prefix.size());
        }
        const auto dash = rest.find('-');
        if (dash == std::string_view::npos || !allDigits(rest.substr(0, dash)) || !allDigits(rest.substr(dash + 1))) continue;
        // Only a file of ours is removed: a regular file of this user's, and no other name for the
        // same file (a hard link the person made keeps its name).
        struct stat info {};
        if (::lstat(entry.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::getuid() || info.st_nlink != 1) continue;
        const long long pid = std::strtoll(std::string(rest.substr(0, dash)).c_str(), nullptr, 10);
        if (pid <= 0 || pid > std::numeric_limits<pid_t>::max()) continue;
        auto started = processStart(static_cast<pid_t>(pid));
        // Gone, or a later process that was given the same number.
        const bool stale = !started ? ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH : *started > timeOf(info.st_mtim) + slack;
        if (stale && ::unlink(entry.c_str()) == 0) removed.push_back(entry);
    }
    return removed;
}

std::optional<std::string> readFile(const fs::path& path, std::size_t limit) {
    FileReading reading = readRegularFile(path, limit);
    if (!reading.wasRead()) return std::nullopt;
    return std::move(reading.contents);
}

} // namespace orvane::platform::paths
