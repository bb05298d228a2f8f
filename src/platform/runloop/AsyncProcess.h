#pragma once

#include "platform/foundation/ProcessRunner.h"

#include <functional>

namespace orvane::platform {

class RunLoop;

// Runs `request` on a worker thread of its own and posts the result to `loop`, where `completion`
// is called exactly once. Returns at once. The runner and the loop must outlive the child process
// (the program's own runner and main loop live as long as the program).
void runAsync(ProcessRunning& runner, ProcessRequest request, RunLoop& loop,
              std::function<void(ProcessResult)> completion);

// Hands `target` to the desktop's default application (DefaultApplication.h) off the main
// thread; `done`, when given, hears on `loop` whether it opened. What the application does with
// it is outside the program. This is what window contents install as their views' `openURL`.
void openWithDefaultApplication(ProcessRunning& runner, RunLoop& loop, const std::string& target,
                                std::function<void(bool opened)> done = nullptr);

} // namespace orvane::platform
