#pragma once

// The Spotify desktop application, driven over MPRIS on the session bus
// (org.mpris.MediaPlayer2.spotify). No Spotify account, web service or network is involved.
//
// Every bus call runs on a GLib thread of its own and its answer is handed to the main run loop,
// where the operation goes on; nothing blocks the main thread. Each call waits at most
// `callTimeout` for its reply and each operation as a whole (starting Spotify, waiting for it on
// the bus, the call) is cut at `operationTimeout`, so every operation ends. The bus is reached at
// the first operation that needs it, never at construction.

#include "audio/SpotifyPlaying.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace orvane {

namespace platform {
class RunLoop;
namespace dbus {
struct DesktopApplication;
}
} // namespace platform

class SpotifyAutomationPlayer final : public SpotifyPlaying {
public:
    static constexpr const char* defaultBundleID = "com.spotify.client";
    static constexpr const char* busName = "org.mpris.MediaPlayer2.spotify";

    struct Options {
        // Where answers are handled and waits are timed; the main run loop (at first use) when null.
        platform::RunLoop* loop = nullptr;
        // Empty: the session bus.
        std::string busAddress{};
        double callTimeout = 4;
        double operationTimeout = 6;
        // The pause before each of the three reads that confirm a start.
        double confirmationInterval = 0.4;
        // Where Spotify is installed, or none; the desktop entry "spotify.desktop" or
        // "com.spotify.Client.desktop" in the XDG data folders, else `spotify` on PATH, when null.
        std::function<std::optional<platform::dbus::DesktopApplication>()> installation{};
        // Starts the installed Spotify without waiting for it; launches the installation when null.
        std::function<void(const platform::dbus::DesktopApplication&)> launcher{};
    };

    explicit SpotifyAutomationPlayer(std::string bundleID = defaultBundleID);
    SpotifyAutomationPlayer(std::string bundleID, Options options);
    ~SpotifyAutomationPlayer() override;
    SpotifyAutomationPlayer(const SpotifyAutomationPlayer&) = delete;
    SpotifyAutomationPlayer& operator=(const SpotifyAutomationPlayer&) = delete;

    // The application's identifier on the other desktop, kept as its name here; Spotify is found
    // by its desktop entries and its name on the bus.
    const std::string bundleID;

    void state(std::function<void(StateResult)> done) override;
    void play(const SpotifyPlaylist& playlist, Completion done) override;
    // Nothing to do when Spotify is not running.
    void pause(Completion done) override;
    // `failed` when Spotify is not running: there is nothing to continue.
    void resume(Completion done) override;
    void openApp() override;

    // Throws `missingApp` when Spotify is not installed.
    void ensureInstalled() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace orvane
