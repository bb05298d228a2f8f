/*
 * Works out what the task picker shows and how its highlight moves, from the coordinator's open
 * tasks and the view's stored state. Data passes through one chain: the effective scope narrows
 * the open tasks, the search narrows those, and grouping puts them in display order. Keyboard
 * movement and choosing run the same chain again, so they follow the order of the groups. No
 * result is cached here, so each call reflects the coordinator at that moment, and `sync` must be
 * set.
 */
#include "ui/tasks/TaskPickerView.h"

#include "platform/foundation/Calendar.h"
#include "platform/foundation/Text.h"
#include "tasks/TaskListAppearance.h"
#include "tasks/TaskSyncCoordinator.h"

#include <algorithm>

namespace orvane {

namespace text = platform::text;
using ScopeKind = TaskPickerView::Scope::Kind;

// Empty both without a project and for a project with no linked lists; callers take either as "no
// project scope to offer".
std::vector<std::string> TaskPickerView::projectListIDs() const {
    return project ? sync->linkedListIDs(project->id) : std::vector<std::string>{};
}

// Filtering, title and chips all go through this, so they agree on the scope in force. With
// nothing stored the wish is the project, which becomes all lists when the project has none
// linked.
TaskPickerView::Scope TaskPickerView::effectiveScope(const ViewState& state) const {
    // The stored choice is a wish: it is never rewritten, so a hidden list comes back with its list.
    const Scope wish = state.scope.value_or(Scope::project());
    switch (wish.kind) {
    case ScopeKind::project: return projectListIDs().empty() ? Scope::all() : Scope::project();
    case ScopeKind::all: return Scope::all();
    case ScopeKind::list: return sync->state().listIDs.contains(wish.listID) ? wish : Scope::all();
    }
    return Scope::all();
}

std::vector<ExternalTask> TaskPickerView::scopedTasks(const ViewState& state) const {
    std::vector<ExternalTask> tasks = sync->openTasks();
    const Scope scope = effectiveScope(state);
    if (scope.kind == ScopeKind::list) {
        std::erase_if(tasks, [&](const ExternalTask& t) { return t.reference.listID != scope.listID; });
    } else if (scope.kind == ScopeKind::project) {
        // A project may have several linked lists; a task stays if its list is one of them.
        const auto lists = projectListIDs();
        std::erase_if(tasks, [&](const ExternalTask& t) {
            return std::find(lists.begin(), lists.end(), t.reference.listID) == lists.end();
        });
    }
    return tasks;
}

// The search works inside the scope, never across all lists. The text is trimmed first, so a
// search of only spaces filters nothing.
std::vector<ExternalTask> TaskPickerView::visibleTasks(const ViewState& state) const {
    std::vector<ExternalTask> tasks = scopedTasks(state);
    const std::string needle = text::trimmed(state.search);
    if (needle.empty()) return tasks;
    // Only titles are searched: a list's name or a due date never matches.
    std::erase_if(tasks, [&](const ExternalTask& t) { return !text::localizedStandardContains(t.reference.title, needle); });
    return tasks;
}

// Tasks keep the coordinator's order within a group, and groups left without tasks are dropped, so
// no bare heading appears.
std::vector<TaskPickerView::Group> TaskPickerView::groups(const ViewState& state) const {
    const std::vector<ExternalTask> visible = visibleTasks(state);
    std::vector<Group> result;
    if (sync->state().preferences.order == TaskIntegrationPreferences::Order::list) {
        // A task whose list is shown but not loaded (before the first refresh) is in no group.
        for (const ExternalTaskList& list : sync->shownLists()) {
            Group group{list.id, list.title, list.colorHex.value_or(defaultListColorHex), false, {}};
            for (const auto& task : visible)
                if (task.reference.listID == list.id) group.tasks.push_back(task);
            if (!group.tasks.empty()) result.push_back(std::move(group));
        }
        return result;
    }
    // Day and time are read once, so all tasks are sorted into groups against the same moment.
    const auto calendar = platform::Calendar::current();
    const platform::Date now = sync->now();
    struct Urgency {
        TaskUrgency urgency;
        const char* id;
        const char* title;
    };
    for (const Urgency& u : {Urgency{TaskUrgency::overdue, "overdue", "Overdue"}, Urgency{TaskUrgency::today, "today", "Today"},
                             Urgency{TaskUrgency::later, "later", "Later"}}) {
        Group group{u.id, u.title, std::nullopt, u.urgency == TaskUrgency::overdue, {}};
        for (const auto& task : visible)
            if (task.urgency(now, calendar) == u.urgency) group.tasks.push_back(task);
        if (!group.tasks.empty()) result.push_back(std::move(group));
    }
    return result;
}

std::string TaskPickerView::scopeTitle(const ViewState& state) const {
    const Scope scope = effectiveScope(state);
    switch (scope.kind) {
    case ScopeKind::project: return project ? project->name : "Project";
    case ScopeKind::all: return "All lists";
    case ScopeKind::list: {
        // A list can be chosen by its ID before its details are loaded, hence the plain fallback
        // title.
        auto list = sync->list(scope.listID);
        return list ? list->title : "List";
    }
    }
    return "All lists";
}

// The order of the tests matters: the first looks at all open tasks, ignoring scope and search.
// With 5 open tasks but none in the chosen list, the result is `noMatch`, not `noOpenTasks`.
TaskPickerView::Content TaskPickerView::content(const ViewState& state) const {
    if (sync->openTasks().empty()) return Content::noOpenTasks;
    if (visibleTasks(state).empty()) return Content::noMatch;
    return Content::list;
}

std::vector<TaskPickerView::ScopeChip> TaskPickerView::scopeChips(const ViewState& state) const {
    const Scope selected = effectiveScope(state);
    std::vector<ScopeChip> chips;
    if (project && !projectListIDs().empty())
        chips.push_back({Scope::project(), project->name, project->colorHex, std::nullopt, selected == Scope::project()});
    chips.push_back({Scope::all(), "All lists", std::nullopt, std::nullopt, selected == Scope::all()});
    const auto shown = sync->shownLists();
    // With a single shown list, its chip would only repeat "All lists". The counts are for the
    // whole list and do not shrink with the search.
    if (shown.size() >= 2)
        for (const auto& list : shown)
            chips.push_back({Scope::list(list.id), list.title, list.colorHex.value_or(defaultListColorHex),
                             sync->taskCounts(list.id).open, selected == Scope::list(list.id)});
    return chips;
}

namespace {

// Joins the groups in display order, so the highlight can step from the last task of one group to
// the first of the next.
std::vector<ExternalTask> flattened(const std::vector<TaskPickerView::Group>& groups) {
    std::vector<ExternalTask> tasks;
    for (const auto& group : groups) tasks.insert(tasks.end(), group.tasks.begin(), group.tasks.end());
    return tasks;
}

} // namespace

// Moves by `delta` rows and stops at the ends instead of wrapping round. When nothing is
// highlighted, or the highlighted task has been filtered out, a positive delta starts at the first
// row and any other at the last.
void TaskPickerView::moveHighlight(ViewState& state, int delta) const {
    const auto listed = flattened(groups(state));
    if (listed.empty()) return;
    auto at = std::find_if(listed.begin(), listed.end(), [&](const ExternalTask& t) { return state.highlighted == t.id(); });
    if (at == listed.end()) {
        state.highlighted = delta > 0 ? listed.front().id() : listed.back().id();
        return;
    }
    // Signed arithmetic lets the index drop below zero before it is clamped: from row 1 of 3 rows,
    // a delta of -5 gives -4, then 0, and +5 gives 6, then 2. The early return for an empty list
    // keeps the upper bound from falling below the lower one.
    auto index = static_cast<long long>(at - listed.begin()) + delta;
    index = std::clamp<long long>(index, 0, static_cast<long long>(listed.size()) - 1);
    state.highlighted = listed[static_cast<std::size_t>(index)].id();
}

// Falls back to the first listed task when the highlight is unset or no longer listed, so a pick
// needs no arrow key first. `chosen` points into the local copy, which lives until the callback
// returns.
void TaskPickerView::chooseHighlighted(const ViewState& state) const {
    const auto listed = flattened(groups(state));
    if (listed.empty()) return;
    auto at = std::find_if(listed.begin(), listed.end(), [&](const ExternalTask& t) { return state.highlighted == t.id(); });
    const ExternalTask& chosen = at == listed.end() ? listed.front() : *at;
    if (onPick) onPick(chosen.reference);
}

// Leaving a row keeps its highlight, so the keyboard carries on from where the pointer last was.
void TaskPickerView::rowHovered(ViewState& state, bool hovering, const ExternalTask& task) {
    if (hovering) state.highlighted = task.id();
}

// The highlight is dropped because its task may not be in the new scope; the search text stays.
void TaskPickerView::selectScope(ViewState& state, const Scope& scope) {
    state.scope = scope;
    state.highlighted.reset();
}

void TaskPickerView::showAllLists(ViewState& state) { state.scope = Scope::all(); }

// Scope and highlight stay as they are; only the text filter is lifted.
void TaskPickerView::clearSearch(ViewState& state) { state.search.clear(); }

} // namespace orvane
