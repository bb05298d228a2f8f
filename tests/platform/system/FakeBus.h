#pragma once

#include "support/StandInService.h"

#include <atomic>
#include <functional>
#include <optional>
#include <string>

typedef struct _GDBusConnection GDBusConnection;
typedef struct _GVariant GVariant;

namespace orvane::testing {

// A private message bus (dbus-daemon) with stand-ins for logind and the desktop portal on it.
// Empty address when dbus-daemon cannot start.
class FakeBus {
public:
    FakeBus();
    const std::string& address() const { return service_.address(); }

    // What the stand-ins answer, to a read as to a signal: a setting they told of is the one they
    // answer a read with, as a portal's is, so a program that missed the signal reads it.
    bool sessionActive = true;
    // None: the portal has no such setting (as on desktops whose portal backend does not read it).
    std::optional<unsigned> colorScheme = 1;
    std::optional<double> textScalingFactor = 1.0;
    std::optional<bool> enableAnimations;
    // As Debian 12's portal: no ReadOne (an unknown method), only Read, which boxes each value once more.
    bool olderPortal = false;
    // The next read of the text size answers the size as it was, after the portal has already told
    // of a change to this one, as a portal that answers reads on a thread of its own may.
    std::optional<double> textSizeChangedWhileRead;
    std::atomic<bool> changedWhileRead{false};
    // The file URI the file chooser answers with; empty: the user cancelled.
    std::string chosenURI;
    bool hasFileChooser = true;
    // False: the chooser stays open, and no answer comes.
    bool answersChooser = true;
    // The options of the last file chooser call, as GVariant text (read once the answer came).
    std::string lastChooserOptions;

    void emitPrepareForSleep(bool starting);
    void emitSessionActive(bool active);
    void emitColorScheme(unsigned scheme);
    void emitTextScalingFactor(double factor);
    void emitEnableAnimations(bool enabled);
    // Sends the colour scheme `count` times as fast as the bus takes it, as a misbehaving desktop
    // would, alternating between "no preference" (0) and "prefer dark" (1), and returns once sent;
    // the last one sent stands.
    void emitColorSchemeStorm(int count);
    // Blocks until the service thread has handled everything before.
    void flush();
    // The portal leaves the bus, as its process ending does: its name has no owner any more.
    void dropPortal();

private:
    void emit(const char* path, const char* iface, const char* name, GVariant* args);
    friend struct FakeBusHandlers;
    StandInService service_;
};

} // namespace orvane::testing
