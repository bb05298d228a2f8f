// Xlib's internal header, kept to this file: the macros it defines (min, max) go again at its end,
// before the sources built in the same unit after it.

#include "platform/display/detail/X11Internal.h"

#include <X11/Xlibint.h>

namespace orvane::platform::display {

void X11Host::Impl::sendRequests() {
    LockDisplay(display);
    _XSend(display, nullptr, 0);
    UnlockDisplay(display);
    afterRoundTrip();
}

} // namespace orvane::platform::display

#undef min
#undef max
