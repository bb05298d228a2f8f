/*
 * Pins down how ProjectEditorState protects unsaved edits and how an open draft keeps up with the
 * stored project. An edit is a difference between draft and originalDraft. Without one,
 * runOrConfirmDiscard runs its action at once; otherwise it parks the action and raises
 * showDiscard until discardChanges or keepEditing answers. After follow, a change in the project
 * list moves the baseline and is merged into the draft around the user's own edits.
 */
#include "ui/editors/ProjectEditorState.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace project_editor_state_test {

using namespace orvane;

namespace {

// Built anew on each call. The tests need two calls to compare equal, because baselines and edited
// copies come from separate calls.
ProjectDraft stored() {
    ProjectDraft d;
    d.project = FocusProject::defaultProjects()[0];
    return d;
}
ProjectDraft edited(std::function<void(ProjectDraft&)> change) {
    ProjectDraft d = stored();
    change(d);
    return d;
}

enum class Answer { none, discard, keep };

} // namespace

TEST(ProjectEditorState, GuardsEveryActionThatWouldDropUnsavedChanges) {
    struct Case {
        const char* name;
        std::optional<ProjectDraft> original;
        std::optional<ProjectDraft> draft;
        int actions;          // guarded actions in a row, numbered from 1
        Answer answer;
        std::vector<int> ran; // in order
        bool asking;          // showDiscard at the end
        std::optional<ProjectDraft> draftAfter;
    };
    ProjectDraft base = stored();
    ProjectDraft renamed = edited([](ProjectDraft& d) { d.project.name = "Thesis"; });
    // The name is changed and put back, so this draft equals base by value. Edits are found by
    // comparing, not by noting that something was assigned.
    ProjectDraft restored = edited([](ProjectDraft& d) {
        d.project.name = "Thesis";
        d.project.name = FocusProject::defaultProjects()[0].name;
    });
    // An empty string in an optional field is not the same as no value, so clearing the text
    // counts as an edit.
    ProjectDraft emptied = edited([](ProjectDraft& d) { d.project.projectDescription = ""; });
    const Case cases[] = {
        {"closed editor", std::nullopt, std::nullopt, 1, Answer::none, {1}, false, std::nullopt},
        {"untouched editor", base, base, 1, Answer::none, {1}, false, base},
        {"one edit parks the action", base, renamed, 1, Answer::none, {}, true, renamed},
        {"restored value is no change", base, restored, 1, Answer::none, {1}, false, restored},
        {"emptied description differs from none", base, emptied, 1, Answer::none, {}, true, emptied},
        {"discard restores, then runs", base, renamed, 1, Answer::discard, {1}, false, base},
        {"discard without an original", std::nullopt, renamed, 1, Answer::discard, {1}, false, std::nullopt},
        {"keep editing drops the action", base, renamed, 1, Answer::keep, {}, false, renamed},
        {"only the second of two runs", base, renamed, 2, Answer::discard, {2}, false, base},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectEditorState state;
        state.originalDraft.set(c.original);
        state.draft.set(c.draft);
        std::vector<int> ran;
        // i is captured by value because a parked action runs after the loop has ended. With two
        // actions on a changed draft the second replaces the first, so discarding yields {2}.
        for (int i = 1; i <= c.actions; ++i) state.runOrConfirmDiscard([&ran, i] { ran.push_back(i); });
        if (c.answer == Answer::discard) state.discardChanges();
        if (c.answer == Answer::keep) state.keepEditing();
        EXPECT_EQ(ran, c.ran);
        EXPECT_EQ(state.showDiscard.get(), c.asking);
        EXPECT_EQ(state.draft.get(), c.draftAfter);
        // An answer must release the parked action, whether it ran or was dropped. With no answer
        // it may still be waiting, so those cases skip the check.
        if (c.answer != Answer::none) {
            EXPECT_FALSE(state.pendingAction);
        }
    }
}

TEST(ProjectEditorState, DiscardRestoresTheBaselineBeforeTheParkedActionSeesIt) {
    ProjectEditorState state;
    ProjectDraft base = stored();
    state.originalDraft.set(base);
    state.draft.set(edited([](ProjectDraft& d) { d.project.colorHex = "#2878DD"; }));
    // Filled in from inside the action. A look at the draft after discardChanges returns could not
    // tell whether it was restored before or after the action ran.
    std::optional<ProjectDraft> seen;
    bool unsavedWhenRun = true;
    state.runOrConfirmDiscard([&] {
        seen = state.draft.get();
        unsavedWhenRun = state.hasUnsavedChanges();
    });
    state.discardChanges();
    EXPECT_EQ(seen, base);
    EXPECT_FALSE(unsavedWhenRun);

    // After a save both drafts hold the stored project: actions run at once.
    ProjectDraft saved = edited([](ProjectDraft& d) { d.project.name = "Saved"; });
    state.draft.set(saved);
    state.originalDraft.set(saved);
    int runs = 0;
    state.runOrConfirmDiscard([&] { ++runs; });
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(state.showDiscard.get());
}

// The stored project changes while its editor is open (its linked folder renamed): what the user
// has not changed in the editor follows, what they changed stays theirs.
TEST(ProjectEditorState, AnOpenDraftFollowsTheStoredProjectAndKeepsTheUsersChanges) {
    // The copies keep the id of notes, so putting ideas in its place reads as one project whose
    // folder was renamed. The custom pair is named Notes on both sides, so there only the folder
    // link changes.
    FocusProject notes = FocusProject::defaultProjects()[0];
    notes.name = "Notes";
    notes.nameMode = ProjectNameMode::linkedFolder;
    notes.folderLink = ProjectFolderLink{"b", "/home/me/Notes"};
    FocusProject ideas = notes;
    ideas.name = "Ideas";
    ideas.folderLink = ProjectFolderLink{"b2", "/home/me/Ideas"};
    FocusProject customNotes = notes;
    customNotes.nameMode = ProjectNameMode::custom;
    FocusProject customIdeas = ideas;
    customIdeas.name = "Notes";
    customIdeas.nameMode = ProjectNameMode::custom;
    auto draftOf = [](FocusProject p, std::function<void(ProjectDraft&)> change = nullptr) {
        ProjectDraft d{std::move(p), false, std::nullopt};
        if (change) change(d);
        return d;
    };
    struct Case {
        const char* name;
        FocusProject opened;
        std::function<void(ProjectDraft&)> userChange;
        FocusProject storedNow;
        ProjectDraft expected;
    };
    const Case cases[] = {
        {"untouched follows whole", notes, nullptr, ideas, draftOf(ideas)},
        {"another field changed", notes, [](ProjectDraft& d) { d.project.colorHex = "#2878DD"; }, ideas,
         draftOf(ideas, [](ProjectDraft& d) { d.project.colorHex = "#2878DD"; })},
        {"own name kept", notes, [](ProjectDraft& d) {
             d.project.nameMode = ProjectNameMode::custom;
             d.project.name = "Reading";
         }, ideas, draftOf(ideas, [](ProjectDraft& d) {
             d.project.nameMode = ProjectNameMode::custom;
             d.project.name = "Reading";
         })},
        {"removed link stays removed", notes, [](ProjectDraft& d) {
             // Only the link and the name mode are the user's changes. The name was left at Notes,
             // so it follows to Ideas although the link stays empty.
             d.project.folderLink.reset();
             d.project.nameMode = ProjectNameMode::custom;
         }, ideas, draftOf(ideas, [](ProjectDraft& d) {
             d.project.folderLink.reset();
             d.project.nameMode = ProjectNameMode::custom;
         })},
        {"chosen folder kept", notes, [](ProjectDraft& d) {
             // The chosen folder is only pending, so the stored link beneath it still moves to
             // Ideas, while the pending path and the name Thesis stay.
             d.pendingFolderURL = "/home/me/Thesis";
             d.project.name = "Thesis";
         }, ideas, draftOf(ideas, [](ProjectDraft& d) {
             d.pendingFolderURL = "/home/me/Thesis";
             d.project.name = "Thesis";
         })},
        {"switched to the folder's name takes its new one", customNotes,
         [](ProjectDraft& d) { d.project.nameMode = ProjectNameMode::linkedFolder; }, customIdeas,
         draftOf(customIdeas, [](ProjectDraft& d) {
             // The stored name is Notes before and after, so merging field by field would leave
             // Notes. With the mode set to the linked folder, the name has to come from the new
             // path, /home/me/Ideas.
             d.project.nameMode = ProjectNameMode::linkedFolder;
             d.project.name = "Ideas";
         })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::Published<std::vector<FocusProject>> projects{std::vector<FocusProject>{c.opened}};
        ProjectEditorState state;
        state.follow(projects);
        state.originalDraft.set(draftOf(c.opened));
        state.draft.set(draftOf(c.opened, c.userChange));
        projects.set({c.storedNow});
        // The baseline must move too. If it stayed at the old project, an untouched draft would
        // read as edited after the rename.
        EXPECT_EQ(state.originalDraft.get(), draftOf(c.storedNow));
        EXPECT_EQ(state.draft.get(), c.expected);
        EXPECT_EQ(state.hasUnsavedChanges(), c.userChange != nullptr);
    }

    // A new project, and one archived meanwhile, have nothing to follow.
    platform::Published<std::vector<FocusProject>> projects{std::vector<FocusProject>{notes}};
    ProjectEditorState state;
    state.follow(projects);
    ProjectDraft fresh = ProjectDraft::newProject(Date{});
    // The draft shares the id of a listed project, so a missing match cannot be the reason it
    // stays unchanged: being new has to be enough.
    fresh.project.id = notes.id;
    state.originalDraft.set(fresh);
    state.draft.set(fresh);
    projects.set({ideas});
    EXPECT_EQ(state.draft.get(), fresh);
    state.originalDraft.set(draftOf(ideas));
    state.draft.set(draftOf(ideas));
    projects.set({});
    EXPECT_EQ(state.draft.get(), draftOf(ideas));
}

} // namespace project_editor_state_test
