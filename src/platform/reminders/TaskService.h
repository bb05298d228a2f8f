#pragma once

// Asks the session bus to start the desktop's task service (the Evolution Data Server registry of
// task lists) where it is installed and not running. Nothing waits for it: the next call to the
// task lists finds it running, or still not answering where it cannot start.

namespace orvane::platform::reminders {

void startTaskService();

} // namespace orvane::platform::reminders
