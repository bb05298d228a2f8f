/*
 * Draws the Projects page and carries out what the user does on it. Clicks become an
 * `EditorAction` that passes through `request` and the discard question to `applyAction`, which
 * changes the editor state or calls the controller; saving goes straight to `saveDraft`. The page
 * and the editor share the draft held by the editor state, while search text and outcome lines
 * live in `PageState`. The lock is asked for once when drawing and again when an action runs,
 * because a session can start in between.
 */
#include "ui/editors/ProjectManagementView.h"

#include "model/projects/ProjectListSummary.h"
#include "platform/foundation/Text.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Shape.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextField.h"
#include "session/FocusAppController.h"
#include "ui/design/OrvanePalette.h"
#include "ui/editors/ProjectEditorState.h"
#include "ui/editors/ProjectEditorView.h"
#include "ui/editors/ProjectManagementRow.h"
#include "ui/editors/ProjectPanelsLayout.h"
#include "ui/editors/ProjectPrimaryButtonStyle.h"
#include "ui/editors/RoundedCardBackground.h"

#include <algorithm>
#include <map>
#include <memory>

namespace orvane {

using namespace platform::ui;

namespace {

// Only the project is filled in; the draft's other fields keep their defaults, so nothing from an
// earlier edit carries over.
ProjectDraft draftOf(const FocusProject& project) {
    ProjectDraft draft;
    draft.project = project;
    return draft;
}

} // namespace

std::vector<FocusProject> ProjectManagementView::filteredProjects(const std::vector<FocusProject>& projects, std::string_view search) {
    // Trimming comes first, so typing " wor " still finds "Work", and a search of spaces alone
    // counts as blank and returns the list unchanged.
    std::string needle = platform::text::trimmed(search);
    if (needle.empty()) return projects;
    std::vector<FocusProject> found;
    std::copy_if(projects.begin(), projects.end(), std::back_inserter(found),
                 [&](const FocusProject& p) { return platform::text::localizedCaseInsensitiveContains(p.name, needle); });
    return found;
}

bool ProjectManagementView::isLocked() const { return !controller->isIdle(); }

void ProjectManagementView::request(const EditorAction& action, const PageState& page) const {
    // The parked closure keeps its own copy of the page: the controller, the editor state, the
    // page's state and the action.
    ProjectManagementView self = *this;
    // The action may run now or only after the user has answered, so nothing after this call may
    // rely on its having happened.
    editorState->runOrConfirmDiscard([self, action, page] { self.applyAction(action, page); });
}

void ProjectManagementView::applyAction(const EditorAction& action, const PageState& page) const {
    // Cleared before the switch, so an earlier outcome disappears even when the lock makes the
    // action return without doing anything.
    page.error.set(std::nullopt);
    page.message.set(std::nullopt);
    switch (action.kind) {
    case EditorAction::Kind::edit:
        // Allowed while locked: the editor then shows the project locked.
        editorState->draft.set(draftOf(action.project));
        break;
    case EditorAction::Kind::create:
        // Returns rather than breaks: the open draft and its original both stay as they are. The
        // disabled button is not enough, since the page may have locked while the discard question
        // was waiting.
        if (isLocked()) return;
        editorState->draft.set(ProjectDraft::newProject(controller->timer().now()));
        break;
    case EditorAction::Kind::close:
        editorState->draft.set(std::nullopt);
        break;
    case EditorAction::Kind::archive: {
        if (isLocked()) return;
        controller->archiveProject(action.projectID);
        // The controller's message is the only result of archiving that is read here: none means
        // success. It must therefore be read right after the call.
        page.error.set(controller->projectErrorMessage().get());
        if (!controller->projectErrorMessage().get()) {
            const auto& open = editorState->draft.get();
            // Closes the editor only when it shows the project just archived; archiving another
            // one from the list leaves the editor open.
            if (open && open->project.id == action.projectID) editorState->draft.set(std::nullopt);
            page.message.set("Project archived. Its focus history is preserved.");
        }
        break;
    }
    }
    // After opening, creating or closing, the draft and its original are equal, so a freshly
    // opened project starts without unsaved changes. Cases that return early skip this step.
    editorState->originalDraft.set(editorState->draft.get());
}

void ProjectManagementView::saveDraft(const PageState& page) const {
    const auto& draft = editorState->draft.get();
    if (!draft || isLocked()) return;
    // Read before saving, because the draft is replaced below and the closing message still needs
    // to know whether the project was new.
    bool wasNew = draft->isNew;
    std::optional<UUID> saved = controller->saveProject(*draft);
    // A failed save leaves the draft in the editor with everything typed, so the user can correct
    // it and try again.
    if (!saved) {
        page.error.set(controller->projectErrorMessage().get());
        return;
    }
    const auto& projects = controller->projects().get();
    // Looks the project up by the returned id and reloads it from the controller's list, so the
    // editor goes on from what was actually stored. Both drafts are set together; updating only
    // the first could leave the saved project looking changed.
    auto stored = std::find_if(projects.begin(), projects.end(), [&](const FocusProject& p) { return p.id == *saved; });
    if (stored != projects.end()) {
        editorState->draft.set(draftOf(*stored));
        editorState->originalDraft.set(editorState->draft.get());
    }
    // A saved name need not match the current search. Clearing the search keeps the project from
    // being filtered out of the list.
    page.search.set("");
    page.error.set(std::nullopt);
    page.message.set(wasNew ? "Project created and selected for the timer." : "Project saved.");
}

View ProjectManagementView::body(Context& context) const {
    // The values follow the field order of `PageState`. The last two have the same type, so
    // swapping message and error there would still compile.
    PageState page{context.state<std::string>(""), context.state<bool>(false), context.state<std::optional<std::string>>(std::nullopt),
                   context.state<std::optional<std::string>>(std::nullopt)};
    context.observe(controller->projects());
    context.observe(controller->sessionHistory());
    context.observe(controller->projectErrorMessage());
    // The editor shows whether its linked folder can be reached, looked at again whenever the
    // program becomes active or the folder's place changes.
    context.observe(controller->projectFolderChanges());
    // Neither value is read in this method, which asks `isIdle()` for the lock. Observing them has
    // the page built again when a session or routine changes, so that the question is asked again.
    context.observe(controller->activeSession());
    context.observe(controller->activeTimerPresetRun());
    context.observe(editorState->draft);
    context.observe(editorState->originalDraft);

    const bool locked = isLocked();
    const ProjectManagementView self = *this;
    // Turns an action into a click handler. The handler holds copies of the view and the page
    // state, because it runs long after this method has returned.
    auto request = [self, page](EditorAction action) { return [self, page, action] { self.request(action, page); }; };
    const auto& projects = controller->projects().get();
    const std::optional<ProjectDraft>& open = editorState->draft.get();

    // --- The list panel
    std::vector<View> searchBox{
        Image::symbol("magnifyingglass").accessibilityHidden(),
        TextField("Search projects…", page.search.binding()).textFieldStyle(TextFieldStyle::plain).accessibilityLabel("Search projects"),
    };
    // Tests the raw text, not the trimmed one: a search of spaces filters nothing but can still be
    // cleared.
    if (!page.search->empty())
        searchBox.push_back(Button(Image::symbol("xmark.circle.fill"), [page] { page.search.set(""); })
                                .buttonStyle(ButtonStyle::plain())
                                .accessibilityLabel("Clear search"));
    View header = HStack(VerticalAlignment::center, 10, {
        HStack(VerticalAlignment::center, 8, ViewList(std::move(searchBox)))
            .padding(12)
            .background(RoundedRectangle(12).fill(OrvanePalette::canvas().opacity(0.35)))
            .overlay(RoundedRectangle(12).stroke(OrvanePalette::borderStrong(), 1)),
        Button(Label("New Project", "plus"), request(EditorAction::create()))
            .buttonStyle(ProjectPrimaryButtonStyle{})
            .fixedSize()
            .disabled(locked),
    });

    std::vector<View> listContent{header};
    std::vector<FocusProject> shown = filteredProjects(projects, *page.search);
    if (shown.empty()) {
        // Tells the two empty lists apart: projects exist but none matches, or there are none at
        // all.
        bool any = !projects.empty();
        listContent.push_back(VStack(HorizontalAlignment::center, 8, {
                                         Image::symbol("briefcase").font(Font::style(TextStyle::title2)),
                                         Text(any ? "No matching projects" : "No projects yet").font(Font::named("Figtree-SemiBold", 16)),
                                         Text(any ? "Try a different project name." : "Create a project to organize your focus.")
                                             .foreground(OrvanePalette::textSecondary()),
                                     })
                                  .frame({.maxWidth = infinity, .minHeight = 160}));
    } else {
        // Computed once for all rows instead of once per row. A project without an entry in the
        // map gets a default summary below.
        std::map<UUID, ProjectListSummary> summaries = ProjectListSummary::summariesByProject(controller->sessionHistory().get());
        // Counts all projects, not the filtered ones: with three projects and a search showing
        // one, that one can be archived. The last remaining project cannot.
        bool canArchive = !locked && projects.size() > 1;
        std::vector<View> rows = ForEach(shown, [](const FocusProject& p) { return p.id; }, [&](const FocusProject& p) {
            auto summary = summaries.find(p.id);
            return ProjectManagementRow{p,
                                        summary == summaries.end() ? ProjectListSummary{} : summary->second,
                                        open && !open->isNew && open->project.id == p.id,
                                        canArchive,
                                        request(EditorAction::edit(p)),
                                        request(EditorAction::archive(p.id))};
        });
        listContent.push_back(LazyVStack(HorizontalAlignment::center, 0, ViewList(std::move(rows))));
    }
    std::vector<View> panels{VStack(HorizontalAlignment::leading, 16, ViewList(std::move(listContent)))
                                 .padding(24)
                                 .frame({.maxWidth = infinity, .maxHeight = infinity, .alignment = Alignment::topLeading()})
                                 .modifier(RoundedCardBackground{})
                                 .accessibilityIdentifier("project-list")
                                 .id("project-list")};

    // --- The editor panel
    if (open) {
        // The closures below take copies of the pointers, the draft and the id. `open` refers into
        // the editor state, whose draft can be replaced or emptied before they run.
        ProjectEditorState* state = editorState;
        ProjectDraft built = *open;
        FocusAppController* c = controller;
        UUID id = open->project.id;
        // Reading falls back to the draft this panel was built with, so a panel still on screen
        // while the editor closes has a value to show.
        Binding<ProjectDraft> draft([state, built] { return state->draft.get().value_or(built); },
                                    [state](ProjectDraft d) { state->draft.set(std::move(d)); });
        // The inner id changes with the project and gives the editor fresh state for each one; the
        // outer id stays the same and names the panel. A new project gets no task sync, since it
        // has no stored project to attach lists to.
        panels.push_back(View(ProjectEditorView{draft,
                                                locked,
                                                c->resolvedProjectFolder(id),
                                                [c, id] { c->openProjectFolder(id); },
                                                request(EditorAction::close()),
                                                [self, page] { self.saveDraft(page); },
                                                open->isNew ? nullptr : &c->taskSync(),
                                                &c->folderAccess()})
                             .id(id)
                             .id("project-editor"));
    }

    // Lines that come and go leave an empty view in their place, so the panels keep their place in
    // the tree (and the editor its state) when the page locks.
    std::vector<View> content;
    content.push_back(locked ? Label("Project management is locked until the current routine ends.", "lock.fill").foreground(OrvanePalette::textSecondary())
                             : View());
    // The list comes first, so it is on the left or on top. With the editor closed it is the only
    // panel and takes the full width.
    content.push_back(CustomLayout(std::make_shared<ProjectPanelsLayout>(16), ViewList(std::move(panels))));
    // The first `*` reaches the state's optional, the second the text inside it.
    content.push_back(*page.error ? Label(**page.error, "exclamationmark.circle").foreground(OrvanePalette::coral()) : View());
    content.push_back(*page.message ? Label(**page.message, "checkmark.circle").foreground(OrvanePalette::teal()) : View());
    content.push_back(HStack(VerticalAlignment::center, 16, {
                                 Image::symbol("lightbulb").font(Font::system(26)).foreground(OrvanePalette::gold()),
                                 VStack(HorizontalAlignment::leading, 4, {
                                                                             Text("Tip").font(Font::named("Figtree-Bold", 14)),
                                                                             Text("You can assign projects directly from the timer.").foreground(OrvanePalette::textSecondary()),
                                                                         }),
                                 Spacer(0),
                                 Button("Learn More", [page] { page.showHelp.set(true); }).buttonStyle(ButtonStyle::bordered()),
                             })
                          .padding(20)
                          .modifier(RoundedCardBackground{}));

    // Font and colour set here are the defaults for the whole page; parts that name their own keep
    // them.
    return VStack(HorizontalAlignment::leading, 16, ViewList(std::move(content)))
        .font(Font::named("Figtree-Regular", 13))
        .foreground(OrvanePalette::textPrimary())
        .alert("Projects and your timer", page.showHelp.binding(), {AlertButton::cancel("Got It")},
               "Choose a project in the timer to track its focus time. Manage projects here; Advanced contains folder links, world "
               "element preferences and focus durations.");
}

} // namespace orvane
