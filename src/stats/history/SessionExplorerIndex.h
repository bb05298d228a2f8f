#pragma once

// The History page's query over a long history, kept between keystrokes. Each listable session's
// date, day, status, project, world and search texts (folded once per distinct text) are indexed
// once per change of the history or the calendar; a keystroke folds the search text once and
// scans. The results are those of SessionExplorerSupport::filteredSessions and dayGroups, as
// pointers into the controller's history, valid until that history changes.

#include "model/session/FocusSession.h"
#include "platform/foundation/Calendar.h"
#include "platform/observe/Published.h"
#include "stats/history/SessionDayGroup.h"
#include "stats/history/SessionExplorerQuery.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvane {

// The texts the page's search looks in besides a session's intention. Each lookup is asked again
// only when its revision moves (the revisions of what the lookups read).
struct SessionExplorerTexts {
    std::uint64_t projectsRevision = 0;
    std::uint64_t tasksRevision = 0;
    // A project's display name ("Unassigned" for none), asked once per distinct project.
    std::function<std::string(const std::optional<UUID>&)> projectName;
    // Hands over the title of every task linked to a session, with that session's id.
    using TaskTitleVisitor = std::function<void(const UUID& sessionID, const std::string& title)>;
    std::function<void(const TaskTitleVisitor&)> taskTitles;
};

class SessionExplorerIndex {
public:
    SessionExplorerIndex();
    ~SessionExplorerIndex();
    SessionExplorerIndex(const SessionExplorerIndex&) = delete;
    SessionExplorerIndex& operator=(const SessionExplorerIndex&) = delete;

    // The sessions the query keeps, in listing order.
    std::vector<const FocusSession*> filteredSessions(const platform::Published<std::vector<FocusSession>>& sessions,
                                                      const SessionExplorerQuery& query, Date now,
                                                      const platform::Calendar& calendar,
                                                      const SessionExplorerTexts& texts = {});

    // The day groups of listed sessions. Sessions of the indexed history use the days found while
    // indexing; any other is placed by `calendar`.
    std::vector<SessionDayGroup> dayGroups(const std::vector<const FocusSession*>& listed,
                                           const platform::Calendar& calendar) const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace orvane
