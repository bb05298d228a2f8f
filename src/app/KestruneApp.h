#pragma once

// The program's entry: makes the main run loop, opens the X display, starts watching the system,
// makes the application delegate, runs `finishLaunching` on the loop's first turn and runs the
// loop until the delegate has torn down.

namespace orvane {

struct KestruneApp {
    static int main(int argc, char** argv);
};

} // namespace orvane
