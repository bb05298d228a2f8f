#include "platform/runloop/FolderWatch.h"

#include "platform/foundation/Paths.h"
#include "platform/foundation/SystemLog.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace orvane::platform {

namespace folder_watch {

// Files larger than this are told apart by their identity alone (the zone files are a few KB).
constexpr std::size_t comparedContentsLimit = 64 * 1024;

std::string limitOf(const char* file) {
    auto text = paths::readFile(file, 64);
    if (!text) return "";
    std::string value = *text;
    while (!value.empty() && (value.back() == '\n' || value.back() == ' ')) value.pop_back();
    return value;
}

std::string named(const char* setting, const char* file) {
    std::string value = limitOf(file);
    return value.empty() ? std::string(" (") + setting + ")" : std::string(" (") + setting + ", " + value + ")";
}

std::int64_t nanoseconds(const timespec& t) { return std::int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec; }

} // namespace folder_watch

std::string whyNoInotify(int error, bool forWatch, const std::filesystem::path& folder) {
    using namespace folder_watch;
    if (forWatch) {
        // The limit of the user's namespace: the same number as fs.inotify's in the first one.
        if (error == ENOSPC) return "the user's inotify watches are all taken" + named("fs.inotify.max_user_watches", "/proc/sys/user/max_inotify_watches");
        return folder.string() + " cannot be watched: " + std::strerror(error);
    }
    if (error == EMFILE) {
        // The same answer when the process has no descriptor left: a descriptor it can still open
        // tells the two apart.
        int probe = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (probe < 0 && errno == EMFILE) return "the program's open files are at its limit (RLIMIT_NOFILE)";
        if (probe >= 0) ::close(probe);
        return "the user's inotify instances are all taken" + named("fs.inotify.max_user_instances", "/proc/sys/user/max_inotify_instances");
    }
    if (error == ENFILE) return "the system's open files are at their limit (fs.file-max)";
    return std::string("no inotify instance: ") + std::strerror(error);
}

struct FolderWatch::Seen {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    mode_t mode = 0;
    off_t size = 0;
    std::int64_t modified = 0, changed = 0;
    // A link's target, a small file's bytes: a file written again in place within one tick of the
    // file system's clock keeps its times.
    std::string contents;
    bool operator==(const Seen&) const = default;

    static Seen of(const std::filesystem::path& file) {
        Seen seen;
        struct stat s {};
        if (::lstat(file.c_str(), &s) != 0) return seen;
        seen.exists = true;
        seen.device = s.st_dev;
        seen.inode = s.st_ino;
        seen.mode = s.st_mode;
        seen.size = s.st_size;
        seen.modified = folder_watch::nanoseconds(s.st_mtim);
        seen.changed = folder_watch::nanoseconds(s.st_ctim);
        if (S_ISLNK(s.st_mode)) {
            std::error_code ignored;
            seen.contents = std::filesystem::read_symlink(file, ignored).string();
        } else if (S_ISREG(s.st_mode) && std::size_t(s.st_size) <= folder_watch::comparedContentsLimit) {
            seen.contents = paths::readRegularFile(file, folder_watch::comparedContentsLimit, paths::Links::refuse).contents;
        }
        return seen;
    }
};

FolderWatch::FolderWatch(RunLoop& loop, std::filesystem::path folder, std::vector<std::string> names, std::function<void()> onChange,
                         double checkInterval)
    : loop_(loop), folder_(std::move(folder)), names_(std::move(names)), onChange_(std::move(onChange)) {
    if (watch()) return;
    SystemLog::shared().log(LogLevel::info, "Kestrune", "files",
                            folder_.string() + " is looked at every " + std::to_string(int(checkInterval)) + " s: " + whyCompared_);
    for (const auto& name : names_) seen_.push_back(Seen::of(folder_ / name));
    check_ = loop_.repeating(checkInterval, [this] { compare(); }, checkInterval / 5);
}

FolderWatch::~FolderWatch() {
    events_.cancel();
    if (inotify_ >= 0) ::close(inotify_);
}

bool FolderWatch::watch() {
    inotify_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (inotify_ < 0) {
        whyCompared_ = whyNoInotify(errno, false);
        return false;
    }
    // A new file replaces the old one (a link renamed over it) as often as it is written into, so
    // the folder is watched, not the files.
    if (inotify_add_watch(inotify_, folder_.c_str(), IN_CREATE | IN_MOVED_TO | IN_DELETE | IN_CLOSE_WRITE | IN_ATTRIB) < 0) {
        whyCompared_ = whyNoInotify(errno, true, folder_);
        ::close(inotify_);
        inotify_ = -1;
        return false;
    }
    events_ = loop_.watch(inotify_, POLLIN, [this](short) { readEvents(); });
    return true;
}

void FolderWatch::readEvents() {
    alignas(inotify_event) std::array<char, 4096> buffer;
    bool changed = false;
    for (;;) {
        ssize_t n = ::read(inotify_, buffer.data(), buffer.size());
        if (n <= 0) break;
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + at);
            std::string_view name = event->len ? std::string_view(event->name, strnlen(event->name, event->len)) : std::string_view();
            for (const auto& wanted : names_) changed = changed || name == wanted;
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    if (changed) onChange_();
}

void FolderWatch::compare() {
    bool changed = false;
    for (std::size_t i = 0; i < names_.size(); ++i) {
        Seen now = Seen::of(folder_ / names_[i]);
        if (now == seen_[i]) continue;
        seen_[i] = std::move(now);
        changed = true;
    }
    if (changed) onChange_();
}

} // namespace orvane::platform
