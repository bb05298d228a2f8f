#pragma once

#include "model/projects/FocusProject.h"
#include "platform/ui/Context.h"
#include "platform/ui/State.h"
#include "platform/ui/View.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

class FocusAppController;
class ProjectEditorState;

// The Projects page: the active projects with their totals, a search over their names, and the
// project editor beside the list (or below it on a narrow page). Opening another project, a new
// one, archiving and closing the editor go through the editor state's discard question; saving
// does not. Each outcome shows in one line. While a session or routine runs the page is locked:
// a lock line, no new project, no archiving, and the editor shown locked.
struct ProjectManagementView {
    // What the user asks the page to do with the editor.
    struct EditorAction {
        enum class Kind { edit, archive, create, close };
        Kind kind = Kind::close;
        FocusProject project{};   // edit
        UUID projectID{};         // archive

        static EditorAction edit(FocusProject project) { return {Kind::edit, std::move(project), {}}; }
        static EditorAction archive(UUID id) { return {Kind::archive, {}, id}; }
        static EditorAction create() { return {Kind::create, {}, {}}; }
        static EditorAction close() { return {Kind::close, {}, {}}; }
    };

    // The page's own state: the search text and the outcome lines.
    struct PageState {
        platform::ui::State<std::string> search;
        platform::ui::State<bool> showHelp;
        platform::ui::State<std::optional<std::string>> message;
        platform::ui::State<std::optional<std::string>> error;
    };

    FocusAppController* controller = nullptr;
    ProjectEditorState* editorState = nullptr;

    platform::ui::View body(platform::ui::Context& context) const;

    // The projects whose name contains the trimmed search text, ignoring case in the user's locale
    // (accents count); all of them for a blank search; in the given order.
    static std::vector<FocusProject> filteredProjects(const std::vector<FocusProject>& projects, std::string_view search);

    // Hands `action` to the discard question, then `applyAction`.
    void request(const EditorAction& action, const PageState& page) const;
    void applyAction(const EditorAction& action, const PageState& page) const;
    void saveDraft(const PageState& page) const;

private:
    bool isLocked() const;
};

} // namespace orvane
