#pragma once

// A stand-in Spotify on a private session bus: it owns org.mpris.MediaPlayer2.spotify when told,
// answers PlaybackStatus, OpenUri, Play, Pause and Raise as scripted, and records every call it
// receives. It runs on a GLib thread of its own, like a program beside ours.

#include "support/StandInService.h"

#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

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
    const std::string& address() const { return service_.address(); }

    // Takes the name or lets it go; returns once the bus has done it.
    void claim();
    void release();

    void script(const std::function<void(Script&)>& change);
    // "Get PlaybackStatus", "OpenUri spotify:playlist:…", "Play", "Pause", "Raise", in order.
    std::vector<std::string> calls() const;

    struct Handlers;

private:
    mutable std::mutex mutex_;
    Script script_;
    std::vector<std::string> calls_;
    std::vector<GDBusMethodInvocation*> unanswered_;   // on the service's thread only
    StandInService service_;   // last: its connection closes before the state above goes
};

} // namespace orvane::testing
