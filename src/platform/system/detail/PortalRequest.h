#pragma once

// Internal to platform/system: a call to the desktop portal that answers through a Request object
// (its Response signal), made and awaited on the calling thread.

#include <cstdint>
#include <memory>
#include <string>

typedef struct _GDBusConnection GDBusConnection;
typedef struct _GVariant GVariant;

namespace orvane::platform::system::detail {

struct PortalResponse {
    // 0: done; 1: the user cancelled; 2: failed, refused or not answered in time.
    std::uint32_t code = 2;
    // The Response's results (a{sv}); null without an answer.
    std::shared_ptr<GVariant> results;
};

// Whether the portal offers `interface` (it answers for the interface's version).
bool portalOffers(GDBusConnection* bus, const char* interface, int timeoutMs);

// A handle token not used before by this process.
std::string newPortalToken(const std::string& prefix);

// Calls `method` of `interface` on the portal with `parameters` (a floating tuple, taken), whose
// options name `token` as their "handle_token", and waits up to `timeoutMs` for the answer. The
// wait runs on a context of its own, so that nothing else queued on this thread runs meanwhile.
PortalResponse callPortalRequest(GDBusConnection* bus, const char* interface, const char* method, GVariant* parameters,
                                 const std::string& token, int timeoutMs);

} // namespace orvane::platform::system::detail
