#pragma once

#include "model/tasks/TaskProviderID.h"
#include "platform/foundation/JsonFwd.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace orvane {

// One task of a source, and for a repeating task one occurrence of it, with the titles shown when
// the task itself is not loaded. Tasks are found by `id()`, never by the whole value.
struct ExternalTaskReference {
    TaskProviderID provider = TaskProviderID::reminders;
    std::string taskID;
    std::string listID;
    std::string title;
    std::string listTitle;
    std::optional<std::string> occurrence;

    bool operator==(const ExternalTaskReference&) const = default;

    // "reminders:" list ":" task ":" occurrence (nothing after the last colon when it does not
    // repeat). Colons inside the identifiers are not escaped.
    std::string id() const;

    static ExternalTaskReference fromJSON(const Json& json);
    Json toJSON() const;
};

} // namespace orvane

template <> struct std::hash<orvane::ExternalTaskReference> {
    std::size_t operator()(const orvane::ExternalTaskReference& reference) const noexcept;
};
