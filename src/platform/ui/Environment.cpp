#include "platform/ui/Environment.h"

#include "platform/runloop/RunLoop.h"

namespace orvane::platform::ui {

Environment Environment::withRunLoop(platform::RunLoop& loop) const {
    Environment e = *this;
    e.runLoop = &loop;
    e.clock = &loop.clock();
    return e;
}

} // namespace orvane::platform::ui
