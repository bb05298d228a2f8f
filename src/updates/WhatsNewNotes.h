#pragma once

// The release notes compiled into the program, newest first, and the lookup by version.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

struct WhatsNewNotes {
    // A call to action shown with a release's notes.
    enum class Action { turnOnHalloween };

    struct Highlight {
        std::string symbol;
        std::string title;  // unique within its release
        std::string detail;
        bool operator==(const Highlight&) const = default;
    };

    struct Release {
        std::string version;  // as the program's version text has it
        // An updated user is offered these notes automatically after launch.
        bool announces = false;
        std::vector<Highlight> highlights;
        std::optional<Action> action;
        bool operator==(const Release&) const = default;
    };

    static const std::vector<Release>& releases();
    // The first release whose version is exactly `version` (no normalising), or nullptr.
    static const Release* release(std::string_view version);
    // The heading's short form: empty pieces dropped, then trailing "0" pieces while three or more
    // remain ("1.2.0" → "1.2", "2.0.0.0" → "2.0", "1..2" → "1.2").
    static std::string normalizedVersion(std::string_view version);
};

} // namespace orvane
