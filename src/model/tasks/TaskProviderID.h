#pragma once

#include <optional>
#include <string_view>

namespace orvane {

// The sources tasks come from.
enum class TaskProviderID { reminders };

std::string_view toString(TaskProviderID provider);
// Exact match of the raw value.
std::optional<TaskProviderID> taskProviderIDFromString(std::string_view text);

} // namespace orvane
