#pragma once

#include "platform/dbus/GioThread.h"
#include "support/PrivateBus.h"

#include <functional>
#include <string>

typedef struct _GDBusConnection GDBusConnection;
typedef struct _GVariant GVariant;

namespace orvane::testing {

// A private message bus (dbus-daemon) with stand-ins for logind and the desktop portal on it.
// Empty address when dbus-daemon cannot start.
class FakeBus {
public:
    FakeBus();
    ~FakeBus();
    const std::string& address() const { return address_; }

    // What the stand-ins answer.
    bool sessionActive = true;
    unsigned colorScheme = 1;
    // The file URI the file chooser answers with; empty: the user cancelled.
    std::string chosenURI;
    bool hasFileChooser = true;

    void emitPrepareForSleep(bool starting);
    void emitSessionActive(bool active);
    void emitColorScheme(unsigned scheme);
    // Blocks until the service thread has handled everything before.
    void flush();

private:
    void emit(const char* path, const char* iface, const char* name, GVariant* args);
    PrivateBus daemon_;  // first: the bus outlives the connection to it
    std::string address_;
    platform::dbus::GioThread thread_;
    GDBusConnection* bus_ = nullptr;
    friend struct FakeBusHandlers;
};

} // namespace orvane::testing
