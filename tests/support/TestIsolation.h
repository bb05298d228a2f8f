#pragma once

#include <filesystem>

namespace orvane::testing {

// Keeps the test program, and everything it starts, off the desktop and the person it runs for:
// no session or system bus, sound server, display, settings, runtime or home folder of theirs is
// reachable; tests that need one start their own. For the test programs' main(), before anything
// else runs and before `startReaper`; `scratch` is the program's own folder for the run. A test
// program started by another keeps the environment that one gave it.
void isolateFromTheDesktop(const std::filesystem::path& scratch);

// Marks this test program's run in its environment, so that everything it starts carries the mark,
// and starts the reaper that ends every process with the mark once this program is gone, whatever
// ended it. Helpers' logs go to `logFolder`. For main(), before any thread starts.
void startReaper(const std::filesystem::path& logFolder);

} // namespace orvane::testing
