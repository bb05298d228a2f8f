#include "platform/sound/SoundServerWatch.h"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <set>
#include <sstream>

namespace orvane::platform::sound {

namespace fs = std::filesystem;

namespace {
// A server's socket, or a folder on the way to it, came, went or was replaced.
constexpr std::uint32_t folderEvents = IN_CREATE | IN_MOVED_TO | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

// The deepest folder of the socket's path that exists now.
fs::path nearestFolder(const fs::path& socket) {
    fs::path folder = socket.parent_path();
    std::error_code error;
    while (!folder.empty() && folder != folder.root_path() && !fs::is_directory(folder, error)) folder = folder.parent_path();
    return folder;
}
} // namespace

std::optional<std::vector<fs::path>> SoundServerWatch::socketsOf(std::string_view server,
                                                                 const std::function<const char*(const char*)>& variable) {
    auto set = [&](const char* name) -> std::optional<fs::path> {
        const char* value = variable(name);
        if (!value || !*value || fs::path(value).is_relative()) return std::nullopt;
        return fs::path(value);
    };
    if (server.find_first_not_of(" \t\n") == std::string_view::npos) {
        // The user's server in its runtime folder, then the system's.
        std::optional<fs::path> runtime = set("PULSE_RUNTIME_PATH");
        if (!runtime) {
            runtime = set("XDG_RUNTIME_DIR");
            if (!runtime) return std::nullopt;
            *runtime /= "pulse";
        }
        return std::vector<fs::path>{*runtime / "native", "/var/run/pulse/native"};
    }
    std::vector<fs::path> sockets;
    std::istringstream list{std::string(server)};
    for (std::string entry; list >> entry;) {
        // "{machine}" before an entry limits it to that machine.
        if (entry.starts_with('{')) {
            auto end = entry.find('}');
            if (end == std::string::npos) return std::nullopt;
            entry.erase(0, end + 1);
        }
        if (entry.starts_with("unix:")) entry.erase(0, 5);
        if (!entry.starts_with('/')) return std::nullopt;
        sockets.emplace_back(entry);
    }
    return sockets;
}

SoundServerWatch::SoundServerWatch(std::vector<fs::path> sockets, bool inotify)
    : sockets_(std::move(sockets)), seen_(sockets_.size()), usesInotify_(inotify) {
    mark();
}

SoundServerWatch::~SoundServerWatch() { stop(); }

std::optional<SoundServerWatch::Identity> SoundServerWatch::identityOf(const fs::path& socket) {
    struct stat s;
    if (::stat(socket.c_str(), &s) != 0 || !S_ISSOCK(s.st_mode)) return std::nullopt;
    return Identity{static_cast<unsigned long>(s.st_dev), static_cast<unsigned long>(s.st_ino), static_cast<long>(s.st_ctim.tv_sec),
                    static_cast<long>(s.st_ctim.tv_nsec)};
}

void SoundServerWatch::mark() {
    for (std::size_t i = 0; i < sockets_.size(); ++i) seen_[i] = identityOf(sockets_[i]);
}

void SoundServerWatch::start() {
    if (inotify_ >= 0 || !usesInotify_) return;
    inotify_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (inotify_ >= 0 && !watchFolders()) stop();
}

void SoundServerWatch::stop() {
    if (inotify_ >= 0) ::close(inotify_);
    inotify_ = -1;
    watches_.clear();
}

bool SoundServerWatch::watchFolders() {
    std::set<int> wanted;
    for (const fs::path& socket : sockets_) {
        const fs::path folder = nearestFolder(socket);
        int watch = inotify_add_watch(inotify_, folder.c_str(), folderEvents);
        if (watch < 0) return false;
        wanted.insert(watch);
        watches_[watch] = folder;
    }
    // A folder watched only until the one inside it came.
    for (auto it = watches_.begin(); it != watches_.end();) {
        if (wanted.count(it->first)) {
            ++it;
        } else {
            inotify_rm_watch(inotify_, it->first);
            it = watches_.erase(it);
        }
    }
    return true;
}

void SoundServerWatch::takeEvents() {
    if (inotify_ < 0) return;
    // What happened is read again from the folders, not from the events.
    alignas(inotify_event) std::array<char, 4096> events;
    while (::read(inotify_, events.data(), events.size()) > 0) {
    }
    // Where no more watches can be had, the caller looks every few seconds instead.
    if (!watchFolders()) stop();
}

bool SoundServerWatch::look() {
    takeEvents();
    bool came = false;
    for (std::size_t i = 0; i < sockets_.size(); ++i) {
        auto now = identityOf(sockets_[i]);
        came = came || (now && now != seen_[i]);
        seen_[i] = now;
    }
    return came;
}

} // namespace orvane::platform::sound
