#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::platform::sound {

// The sockets a sound server of the user's listens at, watched while none answers, so that the
// program connects when one comes (at a login the program may start first; a server restarts)
// without asking an absent server again and again. A server that comes binds its socket anew, so
// a socket that appeared or was replaced since the last look is the news. The folders on the way
// to each socket are watched with inotify; where no inotify instance can be had (the user's are
// all taken), the caller looks every few seconds instead, which costs a few `stat` calls. Not
// thread-safe: used on one thread at a time.
class SoundServerWatch {
public:
    // The sockets a PulseAudio client tries for `server` (a server string as PULSE_SERVER takes
    // it; empty: the user's own server and the system's), in the folders `variable` names
    // (PULSE_RUNTIME_PATH, XDG_RUNTIME_DIR); none when the server, or one of its list, is no local
    // socket (a network server), or the user's runtime folder is not known.
    static std::optional<std::vector<std::filesystem::path>> socketsOf(
        std::string_view server, const std::function<const char*(const char*)>& variable);

    // Takes the sockets as they are now (`mark`). `inotify` false: as where no inotify instance
    // can be had.
    explicit SoundServerWatch(std::vector<std::filesystem::path> sockets, bool inotify = true);
    ~SoundServerWatch();
    SoundServerWatch(const SoundServerWatch&) = delete;
    SoundServerWatch& operator=(const SoundServerWatch&) = delete;

    // Takes the sockets as they are now, to compare with at the next `look`: taken before each
    // attempt to connect, a server that comes while the attempt fails is news all the same.
    void mark();
    // Watches the folders from now on, where an inotify instance can be had; `stop` lets it go
    // (connected, the program needs none).
    void start();
    void stop();
    // Readable when something changed in a watched folder; -1 while not watching, or without
    // inotify, where the caller looks every few seconds instead.
    int descriptor() const { return inotify_; }
    // Reads what the descriptor has and follows the folders that came or went.
    void takeEvents();
    // Takes the events, and tells whether a socket is there now that was not, or not the same,
    // at the last mark or look.
    bool look();

private:
    struct Identity {
        unsigned long device = 0, inode = 0;
        long changedSeconds = 0, changedNanoseconds = 0;
        bool operator==(const Identity&) const = default;
    };
    static std::optional<Identity> identityOf(const std::filesystem::path& socket);
    // False where a folder could not be watched.
    bool watchFolders();

    std::vector<std::filesystem::path> sockets_;
    std::vector<std::optional<Identity>> seen_;
    bool usesInotify_;
    int inotify_ = -1;
    // The folder each watch is on.
    std::map<int, std::filesystem::path> watches_;
};

} // namespace orvane::platform::sound
