// Where a sound server's sockets are watched, and what the watch tells of a server that comes,
// goes and comes back.

#include "platform/sound/SoundServerWatch.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <string>

namespace sound_server_watch_test {

using orvane::platform::sound::SoundServerWatch;
namespace fs = std::filesystem;

namespace {

// A listening socket at `path`, as a server binds it; closed (the file stays) when dropped.
class Listening {
public:
    explicit Listening(const fs::path& path) : fd_(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        bound_ = bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && listen(fd_, 1) == 0;
    }
    ~Listening() { close(fd_); }
    bool bound() const { return bound_; }

private:
    int fd_;
    bool bound_ = false;
};

// Whether the watch's descriptor has news now, without waiting.
bool hasNews(const SoundServerWatch& watch) {
    pollfd p{watch.descriptor(), POLLIN, 0};
    return poll(&p, 1, 0) == 1;
}

} // namespace

// The sockets a client tries: those a server string names when each is a socket of this machine,
// else the user's in its runtime folder and the system's; nothing where one of them is elsewhere
// or the runtime folder is not known.
TEST(SoundServerWatch, WatchesTheSocketsAClientWouldTry) {
    using Sockets = std::optional<std::vector<fs::path>>;
    struct Case {
        std::string server;
        std::map<std::string, std::string> variables;
        Sockets sockets;
    };
    const Case cases[] = {
        {"", {{"XDG_RUNTIME_DIR", "/run/user/1000"}}, Sockets{{"/run/user/1000/pulse/native", "/var/run/pulse/native"}}},
        {"", {{"XDG_RUNTIME_DIR", "/run/user/1000"}, {"PULSE_RUNTIME_PATH", "/tmp/p"}}, Sockets{{"/tmp/p/native", "/var/run/pulse/native"}}},
        {" ", {{"XDG_RUNTIME_DIR", "/run/user/7"}}, Sockets{{"/run/user/7/pulse/native", "/var/run/pulse/native"}}},
        {"", {}, std::nullopt},
        {"", {{"XDG_RUNTIME_DIR", "relative"}}, std::nullopt},
        {"unix:/tmp/a/native", {}, Sockets{{"/tmp/a/native"}}},
        {"/tmp/b", {}, Sockets{{"/tmp/b"}}},
        {"{0123abcd}unix:/run/user/1000/pulse/native /var/run/pulse/native", {}, Sockets{{"/run/user/1000/pulse/native", "/var/run/pulse/native"}}},
        {"{0123abcd}unix:/run/user/1000/pulse/native tcp:studio:4713", {}, std::nullopt},
        {"tcp:localhost", {}, std::nullopt},
        {"studio", {}, std::nullopt},
        {"{unclosed unix:/tmp/a", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        auto variable = [&](const char* name) -> const char* {
            auto it = c.variables.find(name);
            return it == c.variables.end() ? nullptr : it->second.c_str();
        };
        EXPECT_EQ(SoundServerWatch::socketsOf(c.server, variable), c.sockets) << "\"" << c.server << "\"";
    }
}

// The server's folder may not exist yet (a login's runtime folder before the server ran): the
// watch follows the folders as they come, and has news only once a socket listens there, or is
// bound anew (a server that restarted); a file of another name, a stale socket left behind, or
// the socket going away is no news. Without inotify the same is told at each look.
TEST(SoundServerWatch, TellsOfASocketThatCameOrWasBoundAnew) {
    for (bool inotify : {true, false}) {
        SCOPED_TRACE(inotify ? "inotify" : "looking");
        orvane::testing::TempDirectory runtime;
        const fs::path socket = runtime / "pulse" / "native";
        SoundServerWatch watch({socket, runtime / "elsewhere" / "native"}, inotify);
        watch.start();
        ASSERT_EQ(watch.descriptor() >= 0, inotify);
        auto news = [&] { return (!inotify || hasNews(watch)) && watch.look(); };
        EXPECT_FALSE(news());

        fs::create_directories(runtime / "pulse");
        EXPECT_FALSE(news());
        runtime.write("pulse/pid", "42");
        EXPECT_FALSE(news());
        {
            Listening server(socket);
            ASSERT_TRUE(server.bound());
            EXPECT_TRUE(news());
            EXPECT_FALSE(news());
        }
        // The server ended without removing its socket: nothing to connect to yet.
        EXPECT_FALSE(news());
        fs::remove(socket);
        EXPECT_FALSE(news());
        Listening again(socket);
        ASSERT_TRUE(again.bound());
        EXPECT_TRUE(news());
        if (inotify) {
            EXPECT_FALSE(hasNews(watch));
        }
    }
}

// A socket that came between a mark (before an attempt to connect) and the start of the watch
// (after the attempt failed) is news at the first look.
TEST(SoundServerWatch, ASocketThatCameDuringAnAttemptIsNews) {
    orvane::testing::TempDirectory runtime;
    const fs::path socket = runtime / "native";
    SoundServerWatch watch({socket});
    watch.mark();
    Listening server(socket);
    ASSERT_TRUE(server.bound());
    watch.start();
    EXPECT_TRUE(watch.look());
    // Stopped, as while connected: nothing watched, nothing to read.
    watch.stop();
    EXPECT_EQ(watch.descriptor(), -1);
}

} // namespace sound_server_watch_test
