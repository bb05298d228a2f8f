/*
 * Drives the project management page by taps, keys and accessibility labels, and checks the
 * outcome on the screen, in the editor state and in the controller. Edits live in a draft held by
 * projectEditor; an action that would lose a changed draft is held back until the discard question
 * is answered. A page test must call show() before it uses d, which is null until then. The layout
 * of the two panels is also measured alone, without a controller.
 */
#include "EditorsFixture.h"

#include "platform/foundation/Text.h"
#include "platform/ui/Shape.h"
#include "platform/ui/Stack.h"
#include "support/ControlLookup.h"
#include "support/ProcessSettings.h"
#include "ui/editors/ProjectManagementView.h"
#include "ui/editors/ProjectPanelsLayout.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace project_management_view_test {

using namespace orvane;
using namespace orvane::platform::ui;
using EditorAction = ProjectManagementView::EditorAction;

namespace {

// The view borrows the controller and projectEditor of the base fixture through plain pointers, so
// a driver belongs to the launch that show() made it for.
struct ProjectsPage : orvane::testing::EditorsFixture {
    std::unique_ptr<ViewDriver> d;

    void show(Size size = {1000, 1600}) {
        launch();
        // As the dashboard window's editor state does.
        projectEditor.follow(controller->projects());
        d = drive(View(ProjectManagementView{controller.get(), &projectEditor}).padding(0), size);
        d->setColorScheme(ColorScheme::dark);
    }
    // Opens a row's menu and chooses an item.
    void chooseFromMenu(const std::string& project, const std::string& item) {
        d->tap(d->label("Actions for " + project));
        d->tap(d->label(item));
    }
    // Returns names in the controller's order, not in screen order. A project counts as listed
    // when some node's label starts with its name and a comma: "Work, " fits the row of Work but
    // not that of Deep Work, since the match must begin at position 0.
    std::vector<std::string> listed() {
        std::vector<std::string> names;
        for (const auto& p : controller->projects().get())
            if (!d->findAll([&](const Node& n) { return n.accessibility.label && n.accessibility.label->rfind(p.name + ", ", 0) == 0; }).empty())
                names.push_back(p.name);
        return names;
    }
    // Selects the old search text before typing, so a second call replaces the first search
    // instead of adding to it.
    void typeSearch(const std::string& text) {
        d->tap(d->label("Search projects"));
        d->key('a', command);
        d->type(text);
    }
    bool editorOpen() { return !d->texts("Edit project").empty() || !d->texts("Create new project").empty(); }
};

} // namespace

TEST_F(ProjectsPage, SearchMatchesNamesIgnoringCaseButNotAccents) {
    std::vector<FocusProject> projects;
    for (const char* name : {"Deep Work", "Work", "Homework", "Study", "Wörkshop"}) {
        FocusProject p;
        p.name = name;
        projects.push_back(p);
    }
    auto names = [&](std::string_view search) {
        std::vector<std::string> found;
        for (const auto& p : ProjectManagementView::filteredProjects(projects, search)) found.push_back(p.name);
        return found;
    };
    {
        orvane::testing::ScopedCollationLocale english("en_US");
        EXPECT_EQ(names("   ").size(), 5u);
        // The blanks around the word are cut before matching, and Wörkshop is left out: a plain o
        // does not find ö.
        EXPECT_EQ(names(" work "), (std::vector<std::string>{"Deep Work", "Work", "Homework"}));
        EXPECT_EQ(names("wörk"), (std::vector<std::string>{"Wörkshop"}));
        EXPECT_EQ(names("WORK"), names("work"));
    }

    show();
    EXPECT_EQ(listed().size(), controller->projects().get().size());
    typeSearch(" work ");
    EXPECT_EQ(listed(), (std::vector<std::string>{"Work", "Deep Work"}));
    typeSearch("wörk");
    EXPECT_TRUE(listed().empty());
    EXPECT_TRUE(d->text("No matching projects"));
    d->tap(d->label("Clear search"));
    EXPECT_EQ(listed().size(), controller->projects().get().size());
}

// The fixture starts with four projects. Personal, Study and Deep Work are archived in turn, which
// leaves 3, 2 and then 1; the last one, Work, cannot be archived.
TEST_F(ProjectsPage, ArchivingKeepsOneProjectAndClosesTheEditorOfTheArchivedOne) {
    show();
    chooseFromMenu("Study", "Edit Project");
    ASSERT_TRUE(editorOpen());
    // Archiving another project leaves the editor open.
    chooseFromMenu("Personal", "Archive Project");
    EXPECT_TRUE(d->text("Project archived. Its focus history is preserved."));
    EXPECT_TRUE(editorOpen());
    chooseFromMenu("Study", "Archive Project");
    EXPECT_FALSE(editorOpen());
    EXPECT_EQ(projectEditor.draft.get(), std::nullopt);
    EXPECT_TRUE(d->text("Project archived. Its focus history is preserved."));
    // Down to one project: its archive command is disabled.
    chooseFromMenu("Deep Work", "Archive Project");
    ASSERT_EQ(controller->projects().get().size(), 1u);
    d->tap(d->label("Actions for Work"));
    // A disabled menu item has no action to perform.
    EXPECT_FALSE(d->accessibilityActivate(d->accessibilityElement("Archive Project")));
    // The refused item left the menu open, so Edit Project can be chosen without opening it again.
    EXPECT_TRUE(d->accessibilityActivate(d->accessibilityElement("Edit Project")));
    EXPECT_TRUE(d->text("Edit project"));
}

TEST_F(ProjectsPage, EveryGuardedActionWaitsForTheDiscardAnswerAndRunsOnce) {
    show();
    struct Case {
        const char* name;
        std::function<void(ProjectsPage&)> act;
        std::function<bool(ProjectsPage&)> done;
    };
    // Archiving lowers the count from 4 to 3 for good, so the check for 3 would be true too early
    // if another case archived a project before this one.
    const Case cases[] = {
        {"another row", [](ProjectsPage& t) { t.d->tap(t.d->label("Personal, 0 sessions · 0h 0m")); },
         [](ProjectsPage& t) { return t.projectEditor.draft.get() && t.projectEditor.draft.get()->project.name == "Personal"; }},
        {"new project", [](ProjectsPage& t) { t.d->tap(t.d->label("New Project")); },
         [](ProjectsPage& t) { return t.projectEditor.draft.get() && t.projectEditor.draft.get()->isNew; }},
        {"archive", [](ProjectsPage& t) { t.chooseFromMenu("Deep Work", "Archive Project"); },
         [](ProjectsPage& t) { return t.controller->projects().get().size() == 3; }},
        {"close", [](ProjectsPage& t) { t.d->tap(t.d->label("Close project editor")); },
         [](ProjectsPage& t) { return !t.projectEditor.draft.get(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        d->tap(d->label("Study, 0 sessions · 0h 0m"));
        ASSERT_TRUE(editorOpen());
        projectEditor.draft.modify([](std::optional<ProjectDraft>& draft) { draft->project.name = "Study hard"; });
        c.act(*this);
        EXPECT_TRUE(projectEditor.showDiscard.get());
        EXPECT_FALSE(c.done(*this));
        // Calls the state directly in place of pressing the dialog's button. The held action runs
        // inside this call, so done is true before the page is updated.
        projectEditor.discardChanges();
        EXPECT_TRUE(c.done(*this));
        EXPECT_FALSE(projectEditor.hasUnsavedChanges());
        EXPECT_FALSE(projectEditor.pendingAction);
        d->update();
    }
    EXPECT_EQ(controller->projectName(projectNamed("Study").id), "Study");
}

TEST_F(ProjectsPage, SavingANewProjectSelectsItAndAFailedSaveKeepsTheSuccessLine) {
    show();
    // Hides every row, so the row of the new project can show up only if creating it empties the
    // search.
    typeSearch("zzz");
    d->tap(d->label("New Project"));
    ASSERT_TRUE(d->text("Create new project"));
    // Runs the turn of the loop in which the name field takes the focus, so that the typing below
    // lands in it.
    engine.loop.advance(0);
    d->type("Thesis");
    d->tap(d->label("Create Project"));
    EXPECT_TRUE(d->text("Project created and selected for the timer."));
    EXPECT_EQ(controller->selectedProject().name, "Thesis");
    // The search is emptied, the editor stays on the stored project, and its row is selected.
    EXPECT_EQ(d->accessibilityElement("Search projects").value, "");
    EXPECT_TRUE(d->text("Edit project"));
    EXPECT_FALSE(projectEditor.hasUnsavedChanges());
    EXPECT_TRUE(d->accessibilityElement("Thesis, 0 sessions · 0h 0m").has(AccessibilityTrait::selected));

    // From here on saving fails while the success line of the creation is still shown. Both lines
    // must be seen together, and the new name stays in the draft as unsaved.
    writesFail = true;
    projectEditor.draft.modify([](std::optional<ProjectDraft>& draft) { draft->project.name = "Thesis II"; });
    d->tap(d->label("Save Changes"));
    EXPECT_TRUE(d->text("Project created and selected for the timer."));
    EXPECT_TRUE(d->text("Could not save project."));
    EXPECT_TRUE(projectEditor.hasUnsavedChanges());
}

TEST_F(ProjectsPage, TwoColumnsFromEightHundredSixtyPointsStackedBelow) {
    for (double width : {860.0, 859.0}) {
        SCOPED_TRACE(width);
        show({width, 2000});
        Rect list = d->identifier("project-list").frame();
        EXPECT_EQ(list.width, width);  // alone it takes the whole width
        d->tap(d->label("Study, 0 sessions · 0h 0m"));
        list = d->identifier("project-list").frame();
        Rect editor = d->text("Edit project").frame();
        if (width >= 860) {
            // Two equal columns with a gap of 16: (860 - 16) / 2 = 422.
            EXPECT_DOUBLE_EQ(list.width, 422);
            // The second column begins 16 after the list and its title 24 further in: 422 + 16 +
            // 24 = 462.
            EXPECT_NEAR(editor.minX(), list.maxX() + 16 + 24, 1e-9);
            EXPECT_LT(editor.minY(), list.maxY());
        } else {
            EXPECT_DOUBLE_EQ(list.width, width);
            EXPECT_GT(editor.minY(), list.maxY() + 16);
        }
        controller.reset();
        store.reset();
    }
}

// The folders are looked at again whenever the program becomes active, also while a project's
// editor is open: the editor shows its folder gone or back, and follows it renamed while keeping
// the user's own changes, so that saving neither undoes the rename nor loses an edit.
TEST_F(ProjectsPage, AnOpenEditorFollowsItsFolderGoneBackOrRenamed) {
    // The map plays the part of the disk: it gives the path a bookmark leads to now, and erasing
    // the entry puts the folder out of reach.
    folders["bookmark-1"] = "/home/me/Notes";
    show();
    FocusProject notes;
    notes.name = "Notes";
    notes.colorHex = "#336699";
    notes.preferredObjectFamily = "oak";
    // In this mode the project's name follows the last part of the folder's path, so
    // /home/me/Ideas gives Ideas.
    notes.nameMode = ProjectNameMode::linkedFolder;
    notes.folderLink = ProjectFolderLink{"bookmark-1", "/home/me/Notes"};
    ASSERT_TRUE(controller->saveProject({notes, true, std::nullopt}));
    // The id is kept because the name, which projectNamed() goes by, changes later on.
    const UUID id = projectNamed("Notes").id;
    d->tap(d->label("Notes, 0 sessions · 0h 0m"));
    ASSERT_TRUE(editorOpen());
    d->tap(d->label("Advanced"));
    EXPECT_TRUE(d->label("Open in Files").isEnabled());
    EXPECT_TRUE(d->texts("Not available").empty());
    // The name field's text (its caption reads "Project name" too).
    auto nameShown = [&] { return orvane::testing::shownIn(*d, "Project name"); };
    auto stored = [&] { return *controller->project(id); };

    // Deleted or unmounted while the editor is open: the next look shows it, with nothing else
    // changed.
    folders.erase("bookmark-1");
    controller->refreshProjectFolders();
    EXPECT_TRUE(d->text("Not available"));
    EXPECT_FALSE(d->label("Open in Files").isEnabled());
    folders["bookmark-1"] = "/home/me/Notes";
    controller->refreshProjectFolders();
    EXPECT_TRUE(d->texts("Not available").empty());
    EXPECT_TRUE(d->label("Open in Files").isEnabled());
    EXPECT_EQ(stored().name, "Notes");

    // Renamed: the editor shows the new place and name at once, with nothing to save.
    folders["bookmark-1"] = "/home/me/Ideas";
    controller->refreshProjectFolders();
    EXPECT_TRUE(d->text("/home/me/Ideas"));
    EXPECT_EQ(nameShown(), "Ideas");
    // The rename reaches the draft without counting as an edit by the user.
    EXPECT_FALSE(projectEditor.hasUnsavedChanges());

    // The user's change survives the next rename; the folder is out of reach (an unmounted disk)
    // when they save, so the save cannot look it up again.
    d->tap(d->label("Creative icon"));
    folders["bookmark-1"] = "/home/me/Ideas 2026";
    controller->refreshProjectFolders();
    EXPECT_TRUE(d->text("/home/me/Ideas 2026"));
    EXPECT_EQ(nameShown(), "Ideas 2026");
    EXPECT_EQ(projectEditor.draft.get()->project.iconName, "paintpalette");
    // With the entry gone, the save has only the draft to take the name and path from. Had the
    // draft kept "Ideas", saving would undo the rename.
    folders.erase("bookmark-1");
    controller->refreshProjectFolders();
    d->tap(d->label("Save Changes"));
    EXPECT_TRUE(d->text("Project saved."));
    EXPECT_EQ(stored().name, "Ideas 2026");
    EXPECT_EQ(stored().folderLink->lastKnownPath, "/home/me/Ideas 2026");
    EXPECT_EQ(stored().iconName, "paintpalette");
    // Back again, the project keeps its name.
    folders["bookmark-1"] = "/home/me/Ideas 2026";
    controller->refreshProjectFolders();
    EXPECT_EQ(stored().name, "Ideas 2026");
    EXPECT_FALSE(projectEditor.hasUnsavedChanges());
}

TEST(ProjectPanelsLayout, SizesForTheProposalAndForNone) {
    struct Box {
        double height;
        View body() const { return Rectangle().frame({.maxWidth = infinity, .minHeight = height, .maxHeight = height}); }
    };
    // At 860 the boxes stand side by side and the taller one sets the height, 300. At 700 they are
    // stacked: 100 + 16 + 300 = 416. With no width proposed the layout asks for 860 and uses two
    // columns.
    for (auto [proposed, expected] : {std::pair{std::optional<double>(860), Size{860, 300}}, std::pair{std::optional<double>(700), Size{700, 416}},
                                      std::pair{std::optional<double>(), Size{860, 300}}}) {
        // The width is fixed only when there is no proposal; otherwise the driver's 1000 points
        // would reach the layout as one. The height is left to the layout in each case.
        ViewDriver d(CustomLayout(std::make_shared<ProjectPanelsLayout>(16), {Box{100}, Box{300}})
                         .frame({.width = proposed})
                         .fixedSize(proposed ? false : true, true)
                         .accessibilityIdentifier("panels"),
                     {1000, 1000});
        EXPECT_EQ(d.identifier("panels").frame().size(), expected);
    }
}

// A plain session and a routine must lock the page alike. Both passes use the same page, so the
// first has to end unlocked for the second to mean anything.
TEST_F(ProjectsPage, LockedWhileASessionOrRoutineRuns) {
    show();
    for (bool routine : {false, true}) {
        SCOPED_TRACE(routine ? "routine" : "session");
        // With a preset selected, startFocus() starts a routine instead of a single session.
        if (routine) controller->selectTimerPreset(controller->timerPresets().get()[0].id);
        controller->startFocus();
        d->update();
        EXPECT_TRUE(d->text("Project management is locked until the current routine ends."));
        EXPECT_FALSE(d->label("New Project").isEnabled());
        EXPECT_DOUBLE_EQ(d->text("New Project").opacity(), 0.5);   // and looks it
        // Rows still open, the editor locked.
        d->tap(d->label("Study, 0 sessions · 0h 0m"));
        EXPECT_TRUE(d->text("Edit project"));
        EXPECT_DOUBLE_EQ(d->text("Project name").opacity(), 0.6);
        chooseFromMenu("Work", "Archive Project");
        EXPECT_EQ(controller->projects().get().size(), 4u);
        controller->cancelSession();
        if (routine) controller->cancelSession();
        d->update();
        EXPECT_TRUE(d->texts("Project management is locked until the current routine ends.").empty());
        EXPECT_TRUE(d->label("New Project").isEnabled());
        EXPECT_DOUBLE_EQ(d->text("New Project").opacity(), 1);
    }
}

} // namespace project_management_view_test
