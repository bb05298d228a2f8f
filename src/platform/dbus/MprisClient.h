#pragma once

// A media player on the session bus that speaks MPRIS (org.mpris.MediaPlayer2). Every call runs on
// a GioThread and its answer comes back on the run loop; nothing here blocks the loop's thread.

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace orvane::platform {
class RunLoop;
}

namespace orvane::platform::dbus {

class GioThread;

// Why a call brought no answer.
enum class BusCallError {
    accessDenied,   // the bus or the player refused it (org.freedesktop.DBus.Error.AccessDenied)
    timedOut,       // no reply within the call's time limit
    failed,         // no bus, no such name, or any other error
};

// An answer, or the reason there is none.
template <class T> struct BusReply {
    std::optional<T> value;
    BusCallError error = BusCallError::failed;
    bool ok() const { return value.has_value(); }
    static BusReply answer(T v) { return {std::move(v), BusCallError::failed}; }
    static BusReply failure(BusCallError e) { return {std::nullopt, e}; }
};

// The answer of a call that returns nothing.
struct BusDone {};

class MprisClient {
public:
    struct Options {
        // Empty: the session bus. Tests point it at a private bus.
        std::string busAddress;
        // The longest any one call waits for its reply, in seconds.
        double callTimeout = 4;
    };

    // `busName` is the player's well-known name ("org.mpris.MediaPlayer2.spotify"). The thread and
    // the loop must outlive the client. Connects to the bus at the first call, not here.
    MprisClient(GioThread& thread, RunLoop& loop, std::string busName, Options options);
    // Answers still on their way are dropped.
    ~MprisClient();
    MprisClient(const MprisClient&) = delete;
    MprisClient& operator=(const MprisClient&) = delete;

    // Whether some program owns the name now (asked of the bus itself, not of the player).
    void hasOwner(std::function<void(BusReply<bool>)> done);
    // Answers once the name has an owner (at once when it has one), or `timedOut` after `limit`
    // seconds.
    void waitForOwner(double limit, std::function<void(BusReply<BusDone>)> done);
    // The player's PlaybackStatus, read afresh from the player every time.
    void playbackStatus(std::function<void(BusReply<std::string>)> done);
    // org.mpris.MediaPlayer2.Player.OpenUri, Play and Pause; org.mpris.MediaPlayer2.Raise.
    void openUri(const std::string& uri, std::function<void(BusReply<BusDone>)> done);
    void play(std::function<void(BusReply<BusDone>)> done);
    void pause(std::function<void(BusReply<BusDone>)> done);
    void raise(std::function<void(BusReply<BusDone>)> done);

    struct State;

private:
    std::shared_ptr<State> state_;
    std::shared_ptr<bool> alive_;
};

} // namespace orvane::platform::dbus
