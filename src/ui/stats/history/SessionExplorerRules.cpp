// The History page's rules: what its headers, menus, rows and detail pane say, and how the
// selection and the open days follow the list.

#include "ui/stats/history/SessionExplorerView.h"

#include "model/registry/WorldRegistry.h"
#include "model/species/TreeSpecies.h"
#include "model/world/FocusDurationText.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Text.h"
#include "session/FocusAppController.h"
#include "stats/SessionRepeatSetup.h"
#include "stats/history/SessionExplorerSupport.h"
#include "stats/metrics/StatisticsRules.h"
#include "stats/metrics/WorldObjectLookups.h"
#include "ui/stats/SessionRepeatActions.h"
#include "world/layout/ForestLayoutCatalog.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace orvane {

namespace {

constexpr const char* unavailableWorld = "Unavailable World";

} // namespace

// MARK: page

std::string SessionExplorerView::dayTitle(Date day, Date now, const platform::Calendar& calendar) {
    if (calendar.isSameDay(day, now)) return "Today";
    // Yesterday is found by stepping back one day in the calendar from the start of today, not by
    // subtracting 24 hours, since a day can be longer or shorter when the clocks change.
    if (calendar.isSameDay(day, calendar.addingDays(calendar.startOfDay(now), -1))) return "Yesterday";
    return platform::formatDate(day, "EEEE, d MMMM", calendar);
}

// The count takes in every session of the group, but the time only the completed ones: a completed
// and a cancelled session give "2 sessions" with the duration of the first alone.
std::string SessionExplorerView::daySummary(const SessionDayGroup& group) {
    double seconds = 0;
    for (const FocusSession* session : group.sessions)
        if (session->status == SessionStatus::completed) seconds += countedSeconds(*session);
    return platform::text::counted(static_cast<std::int64_t>(group.sessions.size()), "session", "sessions") + " · " + formattedFocusDuration(seconds);
}

// A request is honoured only if its session is in the list given. Otherwise the selection stays as
// it was, so asking for a session that the list leaves out changes nothing.
std::optional<UUID> SessionExplorerView::applyRequestedSession(const std::optional<UUID>& requested, const std::optional<UUID>& selected,
                                                               const std::vector<const FocusSession*>& listed) {
    if (!requested) return selected;
    for (const FocusSession* session : listed)
        if (session->id == *requested) return requested;
    return selected;
}

// Only ever opens a day; those already open stay open. The set is keyed by the start of the day,
// so the sessions of one day share a single entry.
void SessionExplorerView::expandSelectedDay(const FocusSession* selected, const platform::Calendar& calendar, std::set<Date>& expandedDays) {
    if (!selected) return;
    Date day = calendar.startOfDay(referenceTime(*selected));
    // A damaged date has no day to open (and would unsettle the set's order).
    if (day.isFinite()) expandedDays.insert(day);
}

// The first section does not take part in toggling, and a date that is not finite is kept out of
// the set here too.
void SessionExplorerView::toggleDay(Date day, bool isFirstSection, std::set<Date>& expandedDays) {
    if (isFirstSection || !day.isFinite()) return;
    // `erase` returns how many entries it removed: 1 means that the day was open and is now
    // closed, 0 that it was closed and has to be inserted.
    if (!expandedDays.erase(day)) expandedDays.insert(day);
}

// MARK: filter bar

std::vector<SessionExplorerProjectOption> SessionExplorerView::projectChoices(const std::vector<const FocusSession*>& listable,
                                                                              const FocusAppController& controller) {
    std::unordered_set<UUID> seen;
    std::vector<SessionExplorerProjectOption> options;
    const auto& current = controller.projects().get();
    for (const FocusSession* session : listable) {
        // `insert` reports false for an id already met, so a project with many sessions is offered
        // once. Sessions without a project are skipped, as they have a menu entry of their own.
        if (!session->projectId || !seen.insert(*session->projectId).second) continue;
        const UUID& id = *session->projectId;
        std::string name = controller.projectName(id);
        bool isCurrent = std::any_of(current.begin(), current.end(), [&](const FocusProject& p) { return p.id == id; });
        // A project that has sessions but is no longer among the current ones is marked as
        // archived. The placeholder name is recognised by its text, so this literal must match the
        // wording that projectName uses.
        if (!isCurrent && name != "Unavailable Project") name += " (Archived)";
        options.push_back({id, std::move(name)});
    }
    sortProjectOptions(options);
    return options;
}

bool SessionExplorerView::hasUnassignedSessions(const std::vector<const FocusSession*>& listable) {
    return std::any_of(listable.begin(), listable.end(), [](const FocusSession* s) { return !s->projectId; });
}

// The set only detects repeats; the ids are gathered in a vector as well, because an unordered_set
// cannot be sorted.
std::vector<std::string> SessionExplorerView::worldChoices(const std::vector<const FocusSession*>& listable) {
    std::unordered_set<std::string> seen;
    std::vector<std::string> worlds;
    for (const FocusSession* session : listable)
        if (seen.insert(session->worldID).second) worlds.push_back(session->worldID);
    sortWorldIDs(worlds);
    return worlds;
}

std::string SessionExplorerView::projectFilterTitle(const SessionExplorerProjectFilter& filter,
                                                    const std::vector<SessionExplorerProjectOption>& choices) {
    switch (filter.kind) {
    case SessionExplorerProjectFilter::Kind::all: return "All projects";
    case SessionExplorerProjectFilter::Kind::unassigned: return "Unassigned";
    case SessionExplorerProjectFilter::Kind::project:
        // The name comes from the choices that the menu offers. A filter without an id, or with a
        // project that is not among them, falls through to the plain "All".
        for (const auto& choice : choices)
            if (filter.projectID && choice.id == *filter.projectID) return choice.name;
        return "All";
    }
    // Reached only if the kind holds a value outside the cases above.
    return "All projects";
}

// Counts only what the bar does not show elsewhere, so the search text and the project are left
// out. One world, a limited period and completed-only give "Filters · 2"; with cancelled-only in
// place of completed-only it is 3.
std::string SessionExplorerView::filtersLabel(const SessionExplorerQuery& query) {
    int count = 0;
    if (query.world.kind != SessionExplorerWorldFilter::Kind::all) ++count;
    if (query.period != SessionExplorerPeriod::all) ++count;
    // Completed-only is what the "Hide cancelled" box shows; only cancelled-only counts here.
    if (query.status == SessionExplorerStatusFilter::cancelled) ++count;
    return count == 0 ? "Filters" : "Filters · " + std::to_string(count);
}

std::string SessionExplorerView::worldTitle(const std::string& worldID, const WorldRegistry& registry) {
    const WorldDefinition* definition = registry.definition(worldID);
    // The registry gives a null definition for an id it does not know, and the fixed title then
    // takes the place of a name.
    return definition ? definition->displayName : unavailableWorld;
}

// MARK: rows

std::string SessionExplorerView::rowSubtitle(const FocusSession& session, const FocusAppController& controller,
                                             const platform::Calendar& calendar) {
    // A session without an end gets a dash in place of the second time, so the range keeps its
    // form in the list. sessionTimeText leaves the range out in that case.
    std::string text = platform::formatShortTime(session.startedAt, calendar) + " – " +
                       (session.endedAt ? platform::formatShortTime(*session.endedAt, calendar) : "—");
    // Without an intention the title already names the project.
    if (session.focusIntention) text += " · " + controller.projectName(session.projectId);
    if (session.status == SessionStatus::cancelled) text += " · ended early";
    return text;
}

// MARK: detail

std::optional<std::string> SessionExplorerView::grownElementName(const FocusSession& session, const std::vector<WorldObject>& objects) {
    auto element = SessionExplorerSupport::grownWorldElement(session, objects);
    if (!element) return std::nullopt;
    // Species names are used only for elements of the default world; those of other worlds share
    // one general name.
    if (worldIDOrDefault(element->worldID) != WorldRegistry::defaultWorldIDValue) return "World element";
    return TreeSpecies::resolve(element->treeSpeciesID).name;
}

// The status is tested before the name, so a session that was not completed never reads as
// planted, even if an element name is passed in.
std::string SessionExplorerView::detailTitle(const FocusSession& session, const std::optional<std::string>& elementName) {
    if (session.status != SessionStatus::completed) return "Ended early";
    if (!elementName) return "Focus complete";
    return *elementName + " planted";
}

// There is no default case, so a compiler that warns about unhandled enumerators will point here
// when a status is added. The empty text after the switch covers values outside the enum.
std::string SessionExplorerView::statusBadge(SessionStatus status) {
    switch (status) {
    case SessionStatus::running: return "RUNNING";
    case SessionStatus::paused: return "PAUSED";
    case SessionStatus::completed: return "COMPLETED";
    case SessionStatus::cancelled: return "CANCELLED";
    }
    return "";
}

std::string SessionExplorerView::worldElementLine(const FocusSession& session, const std::vector<WorldObject>& objects,
                                                  const WorldRegistry& registry) {
    // The world id is looked up as it stands: a blank one names no world here.
    std::string world = worldTitle(session.worldID, registry);
    // Objects are searched only for a completed session; for any other status `grown` is null and
    // the line ends with nothing planted.
    const WorldObject* grown = session.status == SessionStatus::completed ? worldObjectGrownBySession(&session, objects) : nullptr;
    if (!grown) return world + " · nothing was planted";
    // Its position in its world's planting order, counted without sorting the whole world.
    std::int64_t position = 0;
    // Counts the objects of the same world that come before the grown one, so the first planted
    // has position 0.
    for (const WorldObject& object : objects)
        if (object.worldID == grown->worldID && ForestLayoutCatalog::plantedBefore(object, *grown)) ++position;
    // The chapter is shown counting from 1: an index of 0 reads as "Chapter 1".
    return world + ", Chapter " + std::to_string(ForestLayoutCatalog::forestIndex(position) + 1);
}

// Turns the reason for a block into a sentence for the user. An empty result means that the
// session can be repeated, and the detail pane enables its button on that.
std::optional<std::string> SessionExplorerView::repeatBlockReason(const FocusSession& session, const FocusAppController& controller) {
    auto block = repeatSetupBlock(session, controller);
    if (!block) return std::nullopt;
    switch (*block) {
    case RepeatSetupResult::sessionActive: return "Finish or cancel the current session before preparing another focus.";
    case RepeatSetupResult::breakPending: return "Start or skip the pending break before preparing another focus.";
    // Every block other than the two above is put down to the project, so a new kind of block
    // needs a case of its own to be worded correctly.
    default: return "This session's project is no longer available, so its setup cannot be repeated.";
    }
}

// The day named is the one on which the session started, also when it ended after midnight; the
// end adds only a time.
std::string SessionExplorerView::sessionTimeText(const FocusSession& session, Date now, const platform::Calendar& calendar) {
    std::string text = dayTitle(calendar.startOfDay(session.startedAt), now, calendar) + ", " + platform::formatShortTime(session.startedAt, calendar);
    if (session.endedAt) text += " – " + platform::formatShortTime(*session.endedAt, calendar);
    return text;
}

// The planned time is added only if the session was not completed: one planned for 25 minutes and
// stopped after 10 shows the 10 "of" the 25. A session without a preset name is called "Custom
// focus".
std::string SessionExplorerView::sessionDurationText(const FocusSession& session) {
    std::string text = formattedFocusDuration(ownSeconds(session.actualDurationSeconds));
    if (session.status != SessionStatus::completed)
        text += " of " + formattedFocusDuration(ownSeconds(session.plannedDurationSeconds));
    return text + " · " + session.timerPresetName.value_or("Custom focus");
}

// The returned text is the message for the user, which the detail pane stores in its state and
// shows below the button.
std::string SessionExplorerView::repeatFocus(const FocusSession& session, FocusAppController& controller, bool copiesIntention) {
    return prepareRepeatFocus(session, controller, copiesIntention);
}

// Only words an outcome that already exists, so a const controller is enough, whereas repeatFocus
// needs one it can change.
std::string SessionExplorerView::preparationMessage(RepeatSetupResult result, const FocusAppController& controller) {
    return repeatFocusMessage(result, controller);
}

} // namespace orvane
