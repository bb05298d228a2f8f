/*
 * Maps each refusal code to a fixed sentence and exposes the same text through the standard
 * exception interface.
 */
#include "tasks/TaskProviderError.h"

namespace orvane {

std::string_view TaskProviderError::description() const {
    switch (code_) {
    case accessDenied: return "Allow Reminders access: the desktop\u2019s task service, Evolution Data Server, must be installed and running.";
    case unavailable: return "This task is no longer available. Your focus session is unchanged.";
    case occurrenceChanged: return "This repeating task has moved to another occurrence. Refresh and select the current task.";
    case readOnly: return "This task cannot be changed here. Open it in its source app.";
    }
    return "This task is no longer available. Your focus session is unchanged.";
}

// The view's data can serve as a C string only because each sentence is a null-terminated literal
// with static lifetime.
const char* TaskProviderError::what() const noexcept { return description().data(); }

} // namespace orvane
