#pragma once

#include <string>
#include <utility>

namespace orvane {

// Why running or listing shortcuts failed. The System Focus controller words the kinds for the
// user; `detail` is what the shortcuts tool itself said the user can act on (a damaged file of
// saved desktop settings, named), where it said anything.
struct ShortcutRunError {
    enum Kind { missingShortcut, timedOut, failed };
    Kind kind = failed;
    std::string detail;

    ShortcutRunError(Kind k, std::string d = {}) : kind(k), detail(std::move(d)) {}
    bool operator==(const ShortcutRunError&) const = default;
};

} // namespace orvane
