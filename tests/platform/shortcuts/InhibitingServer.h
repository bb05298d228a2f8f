#pragma once

#include "support/StandInService.h"

#include <map>
#include <mutex>
#include <string>

namespace orvane::testing {

// A private session bus with a stand-in notification server that offers inhibition (or, when
// `offersInhibition` is false, only shows notifications). Like some real servers, it ends an
// inhibition when the connection that asked for it closes.
class InhibitingServer {
public:
    explicit InhibitingServer(bool offersInhibition = true);
    InhibitingServer(const InhibitingServer&) = delete;
    InhibitingServer& operator=(const InhibitingServer&) = delete;

    // Empty when dbus-daemon cannot start.
    const std::string& address() const { return service_.address(); }
    // Inhibitions in force, and how many were ever granted.
    int activeInhibitions() const;
    int inhibitCalls() const;

private:
    friend struct InhibitingServerHandlers;
    mutable std::mutex mutex_;
    std::map<unsigned, std::string> inhibitions_;  // cookie → the asking connection
    unsigned nextCookie_ = 1;
    int inhibitCalls_ = 0;
    StandInService service_;
};

} // namespace orvane::testing
