#include "platform/web/URLOpener.h"

#include "platform/foundation/ProcessRunner.h"
#include "platform/runloop/AsyncProcess.h"
#include "platform/runloop/RunLoop.h"

namespace orvane::platform::web {

URLOpening::~URLOpening() = default;

void SystemURLOpener::open(const std::string& url) {
    if (!url.starts_with("https://") && !url.starts_with("http://")) return;
    // The runner lives as long as the program, as the waits it serves may.
    static SystemProcessRunner runner;
    // xdg-open may run the browser in the foreground when none is running yet. It runs in a
    // session of its own, so the time limit stops only the waiting setsid, never the browser.
    ProcessRequest request;
    request.executable = "setsid";
    request.arguments = {"--wait", "xdg-open", url};
    request.timeout = 5;
    runAsync(runner, std::move(request), loop_ ? *loop_ : RunLoop::main(), [](ProcessResult) {});
}

} // namespace orvane::platform::web
