#pragma once

// Handing a folder, a file or an address ("https://…", "mailto:…") to the desktop's default
// application, as xdg-open does, with an argv and never a shell.

#include "platform/foundation/ProcessRunner.h"

#include <string>

namespace orvane::platform {

// xdg-open in a session of its own, waited for with a time limit. Most desktops hand the target
// to a running application and return at once; some run the application in the foreground. One
// still running at the time limit has opened the target: the limit stops only the waiting
// setsid, never the application in its own session. `target` is an absolute path or an address
// with a scheme, so it is never read as an option.
ProcessRequest defaultApplicationRequest(const std::string& target);
// Whether a run of that request opened its target.
bool openedByDefaultApplication(const ProcessResult& result);

} // namespace orvane::platform
