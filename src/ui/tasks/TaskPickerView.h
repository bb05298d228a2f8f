#pragma once

// Where the task of the next focus is picked: the open tasks of the shown lists, narrowed to the
// project's lists, one list or all of them, and by a search of their titles; grouped by urgency
// or by list; driven by pointer or keyboard (Up and Down move the highlight, Return chooses it,
// Escape leaves). It never changes the selection itself and never closes itself: the choice goes
// to `onPick` (none: focus without a task) and a wish to leave to `onClose`; the presenter acts.
//
// The picker keeps only its own view state (search text, chosen scope, highlighted task), which
// starts fresh each time a presenter shows it; everything listed is worked out again from the
// coordinator on every drawing.

#include "model/projects/FocusProject.h"
#include "model/tasks/ExternalTask.h"
#include "model/tasks/ExternalTaskReference.h"
#include "platform/ui/Context.h"
#include "platform/ui/View.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orvane {

class TaskSyncCoordinator;

struct TaskPickerView {
    // Which tasks are offered: one list, the shown lists linked to the project, or all shown lists.
    struct Scope {
        enum class Kind { list, project, all };
        Kind kind = Kind::all;
        std::string listID;   // with `list`

        static Scope list(std::string id) { return {Kind::list, std::move(id)}; }
        static Scope project() { return {Kind::project, {}}; }
        static Scope all() { return {Kind::all, {}}; }
        bool operator==(const Scope&) const = default;
    };

    // One section of the list: a list (always with a colour, grey for a list without one) or an
    // urgency ("Overdue", "Today", "Later"; no colour).
    struct Group {
        std::string id;
        std::string title;
        std::optional<std::string> colorHex;
        bool isOverdue = false;
        std::vector<ExternalTask> tasks;
        bool operator==(const Group&) const = default;
    };

    // In the timer's start panel (as large as the panel) or in a popover (380 × 560).
    enum class Presentation { panel, popover };

    // The picker's own state while it is shown.
    struct ViewState {
        std::string search;
        std::optional<Scope> scope;                // the user's choice; none: the default
        std::optional<std::string> highlighted;    // a task id
        bool operator==(const ViewState&) const = default;
    };

    // What the content area shows.
    enum class Content {
        noOpenTasks,   // no open task in any shown list, whatever the scope and search
        noMatch,       // open tasks exist, but none in scope that matches the search
        list,
    };

    // A scope chip in the strip under the search field.
    struct ScopeChip {
        Scope scope;
        std::string title;
        std::optional<std::string> colorHex;   // the project's or the list's dot; none for "All lists"
        std::optional<int> openCount;          // list chips
        bool isSelected = false;
    };

    TaskSyncCoordinator* sync = nullptr;
    // The project of the session being set up; it decides the project scope.
    std::optional<FocusProject> project;
    Presentation presentation = Presentation::popover;
    std::function<void(const std::optional<ExternalTaskReference>&)> onPick{};
    std::function<void()> onClose{};

    platform::ui::View body(platform::ui::Context& context) const;

    // ---- The rules, over the coordinator as it is now and the view state.

    // The chosen scope while it still applies: the project's when it has shown linked lists,
    // else all; a list while it is shown, else all (and the list again once it is shown).
    Scope effectiveScope(const ViewState& state) const;
    // The open tasks of the shown lists in the chosen order, narrowed to the scope.
    std::vector<ExternalTask> scopedTasks(const ViewState& state) const;
    // The scoped tasks whose title contains the trimmed search, ignoring case and accents.
    std::vector<ExternalTask> visibleTasks(const ViewState& state) const;
    // The visible tasks by list (in the lists' order) or by urgency, as the preferences order
    // them; never an empty group.
    std::vector<Group> groups(const ViewState& state) const;
    // The project's name, "All lists", or the list's title ("Project", "List" when unknown).
    std::string scopeTitle(const ViewState& state) const;
    Content content(const ViewState& state) const;
    // The project chip (when the project has shown linked lists), "All lists", and a chip per
    // shown list when at least two are shown.
    std::vector<ScopeChip> scopeChips(const ViewState& state) const;

    // ---- What input does to the view state.

    // Moves the highlight over the listed tasks, clamped at both ends; from nothing (or a task no
    // longer listed) Down takes the first, Up the last.
    void moveHighlight(ViewState& state, int delta) const;
    // Picks the highlighted task, else the first listed; nothing when none is listed.
    void chooseHighlighted(const ViewState& state) const;
    // Entering a row highlights it; leaving changes nothing.
    static void rowHovered(ViewState& state, bool hovering, const ExternalTask& task);
    // A chip takes its scope and clears the highlight.
    static void selectScope(ViewState& state, const Scope& scope);
    // "Show all lists" widens the scope and keeps the highlight.
    static void showAllLists(ViewState& state);
    static void clearSearch(ViewState& state);

private:
    std::vector<std::string> projectListIDs() const;
    platform::ui::View header(const ViewState& state, std::size_t scopedCount) const;
    platform::ui::View chipStrip(const ViewState& state, const platform::ui::State<ViewState>& view) const;
    platform::ui::View taskList(const ViewState& state, const platform::ui::State<ViewState>& view) const;
    platform::ui::View taskRow(const ExternalTask& task, bool showsList, const ViewState& state,
                               const platform::ui::State<ViewState>& view) const;
    platform::ui::View noMatch(const ViewState& state, const platform::ui::State<ViewState>& view) const;
    platform::ui::View noOpenTasks() const;
    platform::ui::View footer() const;
};

} // namespace orvane
