#include "tasks/TaskProviderError.h"

namespace orvane {

std::string_view TaskProviderError::description() const {
    switch (code_) {
    case accessDenied: return "Allow Reminders access in Settings > Online Accounts.";
    case unavailable: return "This task is no longer available. Your focus session is unchanged.";
    case occurrenceChanged: return "This repeating task has moved to another occurrence. Refresh and select the current task.";
    case readOnly: return "This task cannot be changed here. Open it in its source app.";
    }
    return "This task is no longer available. Your focus session is unchanged.";
}

const char* TaskProviderError::what() const noexcept { return description().data(); }

} // namespace orvane
