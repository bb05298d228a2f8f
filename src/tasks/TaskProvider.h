#pragma once

namespace orvane {

// Where tasks come from (the desktop's reminders). The task integration grows this interface with
// the operations it needs; the session engine only hands a provider through.
class TaskProvider {
public:
    virtual ~TaskProvider() = default;
};

} // namespace orvane
