#pragma once

// The integrations page of the settings and its cards: connect the task lists, get access back
// after it was turned off, choose which lists show at the timer and which project each belongs
// to, set how tasks are ordered and offered, and disconnect. Everything is read from the
// coordinator at each drawing and changed only through its operations.

#include "model/projects/FocusProject.h"
#include "platform/ui/Context.h"
#include "platform/ui/View.h"

#include <functional>
#include <string>
#include <vector>

namespace orvane {

class SystemFocusController;
class TaskSyncCoordinator;

// Shown while the task lists are not connected: what connecting does, and "Connect Reminders".
struct RemindersConnectCard {
    TaskSyncCoordinator* sync = nullptr;

    platform::ui::View body(platform::ui::Context& context) const;
};

// Shown while access to the task lists is turned off: where to turn it on, and "Check again".
struct RemindersAccessDeniedCard {
    TaskSyncCoordinator* sync = nullptr;
    // Starts the desktop's task service before its button checks again; never disabled.
    std::function<void()> startService;

    platform::ui::View body(platform::ui::Context& context) const;
};

// Every loaded list with its open count, its project and whether it shows at the timer.
struct RemindersListsCard {
    TaskSyncCoordinator* sync = nullptr;
    std::vector<FocusProject> projects;

    platform::ui::View body(platform::ui::Context& context) const;
    // "Empty", "4 open", "4 open · 1 overdue" or "4 open · 2 today": from the cached tasks of a
    // shown list, from the list's own count for a hidden one.
    static std::string countText(const TaskSyncCoordinator& sync, const std::string& listID);
};

struct TaskIntegrationsSettingsView {
    TaskSyncCoordinator* sync = nullptr;
    std::vector<FocusProject> projects;
    SystemFocusController* systemFocus = nullptr;
    // The Do Not Disturb settings section the page ends with, given by whoever places the page.
    platform::ui::View focusSection{};
    // Starts the desktop's task service from the access card.
    std::function<void()> startTaskService{};

    platform::ui::View body(platform::ui::Context& context) const;
    // "Access turned off", "Not connected", "Connected · no list chosen" or "Connected · n open
    // tasks".
    static std::string remindersStatus(const TaskSyncCoordinator& sync);
    // The Do Not Disturb card's line: on during sessions (its dot lit), off, or not available where
    // the desktop offers the program's own shortcut no way to switch it.
    static std::string doNotDisturbStatus(const SystemFocusController* focus);
};

} // namespace orvane
