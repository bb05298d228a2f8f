#pragma once

#include "platform/ui/Context.h"
#include "platform/ui/View.h"

namespace orvane {

class FocusAppController;

// The "Signals" block of the Sound page: the sound when a session ends, the gentle chime during
// focus (with a test) and the alarm that repeats until the user acts. Every change is saved at
// once; the controls wait while a routine runs, except the test, which always plays.
struct SessionSignalsSettingsView {
    FocusAppController* controller = nullptr;

    platform::ui::View body(platform::ui::Context& context) const;

    // Plays the gentle chime once, as a chime during focus sounds: the focus noise, when it plays,
    // dips around it. Whatever the chosen interval, session or routine.
    static void playTestChime(FocusAppController& controller);
};

} // namespace orvane
