#pragma once

#include "platform/foundation/Date.h"
#include "platform/foundation/JsonFwd.h"
#include "tasks/ExternalTaskReference.h"

#include <cstdint>
#include <optional>
#include <string>

namespace orvane {

// One task as last read from its source.
struct ExternalTask {
    ExternalTaskReference reference;
    bool isCompleted = false;
    bool isRecurring = false;
    bool canComplete = false;
    bool canReopen = false;
    std::optional<Date> dueDate;
    std::optional<bool> dueHasTime;         // absent reads like false
    std::optional<std::int64_t> priority;   // 1 highest … 9 lowest, 0 none
    std::optional<Date> createdAt;

    bool operator==(const ExternalTask&) const = default;

    std::string id() const { return reference.id(); }

    static ExternalTask fromJSON(const Json& json);
    Json toJSON() const;
};

} // namespace orvane
