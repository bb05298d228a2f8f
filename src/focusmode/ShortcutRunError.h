#pragma once

namespace orvane {

// Why running or listing shortcuts failed. The cases carry no text: the System Focus controller
// words them for the user.
enum class ShortcutRunError { missingShortcut, timedOut, failed };

} // namespace orvane
