#pragma once

#include "model/tasks/ExternalTaskReference.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/JsonFwd.h"

namespace orvane {

// A change of a task's completion that the source has not taken yet.
struct PendingTaskAction {
    ExternalTaskReference reference;
    bool completed = true;   // the state to reach
    Date createdAt;

    bool operator==(const PendingTaskAction&) const = default;

    static PendingTaskAction fromJSON(const Json& json);
    Json toJSON() const;
};

} // namespace orvane
