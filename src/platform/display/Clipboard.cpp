/*
 * Provides one in-memory clipboard per process, built on the first call.
 */
#include "platform/display/Clipboard.h"

namespace orvane::platform::display {

Clipboard::~Clipboard() = default;

Clipboard& Clipboard::local() {
    static MemoryClipboard clipboard;
    return clipboard;
}

} // namespace orvane::platform::display
