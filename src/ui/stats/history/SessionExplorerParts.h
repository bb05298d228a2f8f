#pragma once

// The History page's parts, shared by its source files only: the filter bar, a session row, the
// detail pane, the tree sprite they draw, and the world objects looked up by id.

#include "model/session/FocusSession.h"
#include "model/world/WorldObject.h"
#include "platform/foundation/Calendar.h"
#include "platform/ui/Binding.h"
#include "platform/ui/State.h"
#include "platform/ui/View.h"
#include "stats/history/SessionExplorerProjectOption.h"
#include "stats/history/SessionExplorerQuery.h"

#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace orvane {

class FocusAppController;

namespace history {

// One image of the forest art, at most `width` points wide in its proportions (a tall tree
// shrinks to the height its frame offers), at `opacity`, identified by its path. Every tree the page draws comes through here.
platform::ui::View treeSprite(const std::string& path, double width, double opacity);

// The world objects of one world state, found by id and by the session they were created from
// (the first such object), so that rows need not walk every object.
struct WorldObjectLookup {
    std::unordered_map<UUID, const WorldObject*> byID;
    std::unordered_map<UUID, const WorldObject*> firstFromSession;

    explicit WorldObjectLookup(const std::vector<WorldObject>& objects);
    // The objects among which a session's grown element is found: the one it names and the
    // first created from it (the rest of the world cannot change the answer).
    std::vector<WorldObject> candidatesFor(const FocusSession& session) const;
};

// The selected session and what belongs to it: choosing another session resets the detail
// pane's option and message.
struct Selection {
    platform::ui::State<std::optional<UUID>> id;
    platform::ui::State<bool> copiesIntention;
    platform::ui::State<std::optional<std::string>> preparationMessage;

    void set(const std::optional<UUID>& session) const;
};

struct FilterBar {
    platform::ui::State<SessionExplorerQuery> query;
    platform::ui::State<bool> searchIsFocused;
    std::vector<SessionExplorerProjectOption> projectChoices;
    bool hasUnassignedSessions = false;
    std::vector<std::string> worldChoices;

    platform::ui::View body() const;
};

platform::ui::View sessionRow(const FocusSession& session, bool isSelected, const FocusAppController& controller,
                              const WorldObjectLookup& objects, const platform::Calendar& calendar, std::function<void()> select);

struct DetailPane {
    FocusAppController* controller = nullptr;
    const FocusSession* session = nullptr;  // none selected
    Selection selection;
    std::function<void(const UUID&)> onShowReward;
    std::function<void()> onShowNextFocus;
    Date now;
    platform::Calendar calendar;

    platform::ui::View body() const;
};

} // namespace history
} // namespace orvane
