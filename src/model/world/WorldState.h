#pragma once

// The world as the rest of the program sees it: every planted object, in the order persistence
// returns them, and the total focus time of all completed focus sessions.

#include "model/world/WorldObject.h"
#include "platform/foundation/JsonFwd.h"

#include <vector>

namespace orvane {

struct WorldState {
    std::vector<WorldObject> objects;
    double totalFocusSeconds = 0;

    bool operator==(const WorldState&) const = default;

    // Both keys required; one unreadable object fails the whole state.
    static WorldState fromJSON(const Json& json);
    Json toJSON() const;
};

} // namespace orvane
