#pragma once

#include "model/tasks/ExternalTask.h"
#include "model/tasks/ExternalTaskReference.h"
#include "model/tasks/PendingTaskAction.h"
#include "model/tasks/TaskIntegrationPreferences.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/JsonFwd.h"
#include "platform/foundation/UUID.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace orvane {

// Everything the task integration keeps between launches. A default-built record is the state of
// a new installation.
struct TaskIntegrationState {
    bool isConnected = false;
    std::set<std::string> listIDs;                  // the shown lists
    std::optional<ExternalTaskReference> selectedTask;
    std::vector<ExternalTask> cache;                // open tasks of the shown lists
    std::optional<PendingTaskAction> pending;
    std::optional<Date> refreshedAt;
    TaskIntegrationPreferences preferences;
    std::map<std::string, UUID> projectLinks;       // list id → project id

    bool operator==(const TaskIntegrationState&) const = default;

    // Starts from the defaults and replaces each field whose key is present and not null.
    static TaskIntegrationState fromJSON(const Json& json);
    Json toJSON() const;
};

} // namespace orvane
