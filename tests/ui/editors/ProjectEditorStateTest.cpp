#include "ui/editors/ProjectEditorState.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace project_editor_state_test {

using namespace orvane;

namespace {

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
    ProjectDraft restored = edited([](ProjectDraft& d) {
        d.project.name = "Thesis";
        d.project.name = FocusProject::defaultProjects()[0].name;
    });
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
        for (int i = 1; i <= c.actions; ++i) state.runOrConfirmDiscard([&ran, i] { ran.push_back(i); });
        if (c.answer == Answer::discard) state.discardChanges();
        if (c.answer == Answer::keep) state.keepEditing();
        EXPECT_EQ(ran, c.ran);
        EXPECT_EQ(state.showDiscard.get(), c.asking);
        EXPECT_EQ(state.draft.get(), c.draftAfter);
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

} // namespace project_editor_state_test
