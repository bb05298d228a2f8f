#pragma once

// The History page: every completed and cancelled focus session, newest first, in day sections
// that open and close, with a search field and filters above the list and the details of the
// selected session beside it. The page owns only view state; everything it shows is derived
// from the controller on each draw.

#include "model/session/FocusSession.h"
#include "model/world/WorldObject.h"
#include "platform/foundation/Calendar.h"
#include "platform/ui/Context.h"
#include "platform/ui/View.h"
#include "session/RepeatSetupResult.h"
#include "stats/history/SessionDayGroup.h"
#include "stats/history/SessionExplorerProjectOption.h"
#include "stats/history/SessionExplorerQuery.h"

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace orvane {

class FocusAppController;
struct WorldRegistry;

struct SessionExplorerView {
    // --- Inputs
    FocusAppController* controller = nullptr;
    // A session the embedding window asks the page to select (when it is listed).
    std::optional<UUID> requestedSessionID;
    bool showsHeader = true;
    // With the id of the world object the selected session grew.
    std::function<void(const UUID&)> onShowReward;
    std::function<void()> onShowNextFocus;

    platform::ui::View body(platform::ui::Context& context) const;

    // --- The page: day sections, selection and expansion.

    // "Today", "Yesterday", else "Monday, 3 March" in English whatever the user's language.
    static std::string dayTitle(Date day, Date now, const platform::Calendar& calendar);
    // "3 sessions · 1 hr 15 min": every session counts, only completed ones add their time.
    static std::string daySummary(const SessionDayGroup& group);
    // The requested session when it is listed, else the selection as it was.
    static std::optional<UUID> applyRequestedSession(const std::optional<UUID>& requested, const std::optional<UUID>& selected,
                                                     const std::vector<const FocusSession*>& listed);
    // Opens the day of the selected session.
    static void expandSelectedDay(const FocusSession* selected, const platform::Calendar& calendar, std::set<Date>& expandedDays);
    // The first section always stays open; any other opens or closes.
    static void toggleDay(Date day, bool isFirstSection, std::set<Date>& expandedDays);

    // --- The filter bar.

    // The distinct projects of the listable sessions, by display name; " (Archived)" marks a
    // project no longer current, "Unavailable Project" one that no longer exists.
    static std::vector<SessionExplorerProjectOption> projectChoices(const std::vector<const FocusSession*>& listable,
                                                                    const FocusAppController& controller);
    static bool hasUnassignedSessions(const std::vector<const FocusSession*>& listable);
    // The distinct worlds of the listable sessions, by display name.
    static std::vector<std::string> worldChoices(const std::vector<const FocusSession*>& listable);
    // "All projects", "Unassigned", the chosen project's name, or "All" for a project that has
    // left the choices (the filter itself stays).
    static std::string projectFilterTitle(const SessionExplorerProjectFilter& filter, const std::vector<SessionExplorerProjectOption>& choices);
    // "Filters", or "Filters · N" counting a world, a period and the cancelled-only status.
    static std::string filtersLabel(const SessionExplorerQuery& query);
    // The world's display name, "Unavailable World" for an id the registry lacks.
    static std::string worldTitle(const std::string& worldID, const WorldRegistry& registry);

    // --- Session rows.

    // "9:05 AM – 9:30 AM · Book · ended early": the times, the project when the intention is the
    // title, and how a cancelled session ended.
    static std::string rowSubtitle(const FocusSession& session, const FocusAppController& controller, const platform::Calendar& calendar);

    // --- The detail pane.

    // What the session grew, by name: the species in the first world, "World element" in any
    // other; none without a grown element.
    static std::optional<std::string> grownElementName(const FocusSession& session, const std::vector<WorldObject>& objects);
    // "Ended early", "Focus complete" or "<element> planted".
    static std::string detailTitle(const FocusSession& session, const std::optional<std::string>& elementName);
    // "COMPLETED", "CANCELLED", …
    static std::string statusBadge(SessionStatus status);
    // "Tannewyk, Chapter 3", or the world's name and " · nothing was planted".
    static std::string worldElementLine(const FocusSession& session, const std::vector<WorldObject>& objects, const WorldRegistry& registry);
    // Why "Repeat this focus" is not offered now; none when it is.
    static std::optional<std::string> repeatBlockReason(const FocusSession& session, const FocusAppController& controller);
    // "Yesterday, 9:05 AM – 9:30 AM"; only the start without an end.
    static std::string sessionTimeText(const FocusSession& session, Date now, const platform::Calendar& calendar);
    // "10 min of 25 min · Custom focus": the planned length only for a session that did not complete.
    static std::string sessionDurationText(const FocusSession& session);
    // Prepares the session as the next focus and returns the sentence the pane shows for the result.
    static std::string repeatFocus(const FocusSession& session, FocusAppController& controller, bool copiesIntention);
    static std::string preparationMessage(RepeatSetupResult result, const FocusAppController& controller);
};

} // namespace orvane
