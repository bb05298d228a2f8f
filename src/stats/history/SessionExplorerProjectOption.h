#pragma once

// The project and world choices of the History page, in the order they are offered.

#include "platform/foundation/UUID.h"

#include <string>
#include <vector>

namespace orvane {

struct SessionExplorerProjectOption {
    UUID id;
    std::string name; // the display name, with " (Archived)" for a project no longer current

    bool operator==(const SessionExplorerProjectOption&) const = default;
};

// By name under the user's locale ignoring case, then by the exact name, then by id text.
void sortProjectOptions(std::vector<SessionExplorerProjectOption>& options);

// By the world's display name ("Unavailable World" for an id the registry lacks) the same way,
// then by the id.
void sortWorldIDs(std::vector<std::string>& worldIDs);

} // namespace orvane
