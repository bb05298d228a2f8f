#pragma once

// A stand-in Spotify on a private session bus: it owns org.mpris.MediaPlayer2.spotify when told,
// answers PlaybackStatus, OpenUri, Play, Pause and Raise as scripted, and records every call it
// receives. It runs on a GLib thread of its own, like a program beside ours.

#include "platform/dbus/GioThread.h"
#include "support/PrivateBus.h"

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

typedef struct _GDBusConnection GDBusConnection;
typedef struct _GDBusMethodInvocation GDBusMethodInvocation;

namespace orvane::testing {

class MprisStandIn {
public:
    // What the player does, changed by the test at any time.
    struct Script {
        std::string status = "Stopped";    // PlaybackStatus
        bool openUriPlays = true;          // OpenUri starts playing
        bool playPlays = true;             // Play starts playing
        // Calls ("Get", "OpenUri", "Play", "Pause", "Raise") answered with this D-Bus error name.
        std::map<std::string, std::string> errors;
        // Calls that are never answered.
        std::set<std::string> silent;
    };

    MprisStandIn();
    ~MprisStandIn();
    MprisStandIn(const MprisStandIn&) = delete;
    MprisStandIn& operator=(const MprisStandIn&) = delete;

    // Empty when dbus-daemon cannot start.
    const std::string& address() const { return address_; }

    // Takes the name (returns once the bus has given it) or lets it go.
    void claim();
    void release();

    void script(const std::function<void(Script&)>& change);
    // "Get PlaybackStatus", "OpenUri spotify:playlist:…", "Play", "Pause", "Raise", in order.
    std::vector<std::string> calls() const;

    struct Handlers;

private:
    PrivateBus daemon_;
    std::string address_;
    mutable std::mutex mutex_;
    Script script_;
    std::vector<std::string> calls_;
    std::vector<GDBusMethodInvocation*> unanswered_;   // on the thread only
    platform::dbus::GioThread thread_;
    GDBusConnection* bus_ = nullptr;
};

} // namespace orvane::testing
