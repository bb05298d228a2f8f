/*
 * Checks how the controller names, saves, archives and selects projects, and how a project follows
 * its linked folder. Folders are simulated by the fixture's map from bookmark to present path:
 * changing an entry renames a folder, erasing it makes the folder unavailable. saveProject returns
 * the new or edited project's id, or nothing when it refuses, and the reason is then read from
 * projectErrorMessage().
 */
#include "ControllerFixture.h"

#include "session/SystemProjectFolderAccess.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

// The random id makes every call a separate project. Preferred minutes stay at their default, so a
// test that depends on them sets them itself.
FocusProject projectNamed(const std::string& name, const std::string& family = "oak") {
    FocusProject p;
    p.id = UUID::random();
    p.name = name;
    p.colorHex = "#336699";
    p.preferredObjectFamily = family;
    return p;
}

struct Projects : testing::ControllerFixture {
    // A project named after the folder "/home/me/Notes" and linked to it as "bookmark-1".
    UUID saveNotesProject(FocusAppController& c) {
        FocusProject linked = projectNamed("Notes");
        // This mode lets the project's name follow the folder. A linked project without it, like
        // "My Drafts" below, keeps its own name.
        linked.nameMode = ProjectNameMode::linkedFolder;
        linked.folderLink = ProjectFolderLink{"bookmark-1", "/home/me/Notes"};
        return *c.saveProject({linked, true, std::nullopt});
    }
};

TEST_F(Projects, NamesOfProjectsPastAndPresent) {
    auto& c = launch();
    UUID study = c.projects().get()[1].id;
    // An archived project leaves the active list but keeps its name for lookups. A missing id and
    // an unknown id have texts of their own.
    c.archiveProject(study);
    EXPECT_EQ(c.projectName(std::nullopt), "Unassigned");
    EXPECT_EQ(c.projectName(study), "Study");
    EXPECT_EQ(c.projectName(UUID::random()), "Unavailable Project");
}

TEST_F(Projects, ANewProjectIsSavedNormalisedAndSelected) {
    auto& c = launch();
    ProjectDraft draft{projectNamed("  Thesis  "), true, std::nullopt};
    // Spaces, the doubled sign and lower case are cleaned up to "#A1B2C3", and the empty
    // description below is kept as no description.
    draft.project.colorHex = " ##a1b2c3 ";
    draft.project.projectDescription = "";
    auto id = c.saveProject(draft);
    ASSERT_TRUE(id);
    EXPECT_EQ(c.selectedProjectID().get(), *id);
    auto saved = *c.project(*id);
    EXPECT_EQ(saved.name, "Thesis");
    EXPECT_EQ(saved.colorHex, "#A1B2C3");
    EXPECT_FALSE(saved.projectDescription);

    draft.project.name = "   ";
    EXPECT_FALSE(c.saveProject(draft));
    EXPECT_EQ(c.projectErrorMessage().get(), "Project name cannot be empty.");
}

TEST_F(Projects, ArchivingTheSelectedProjectSelectsTheNextAndTheLastOneStays) {
    auto& c = launch();
    // A copy from before the first archiving, so the indexes go on meaning the same four projects
    // while the controller's list shrinks to one.
    auto list = c.projects().get();
    c.selectProject(list[0].id, false, false);
    c.archiveProject(list[0].id);
    EXPECT_EQ(c.selectedProjectID().get(), list[1].id);
    c.archiveProject(list[2].id);
    c.archiveProject(list[3].id);
    ASSERT_EQ(c.projects().get().size(), 1u);
    c.archiveProject(list[1].id);
    EXPECT_EQ(c.projectErrorMessage().get(), "Keep at least one active project.");
    EXPECT_EQ(c.projects().get().size(), 1u);

    c.startFocus();
    // Two reasons to refuse apply now, the last active project and the running session. The
    // message shows that the session is checked first.
    c.archiveProject(list[1].id);
    EXPECT_EQ(c.projectErrorMessage().get(), "Finish or cancel the current session before changing projects.");
}

TEST_F(Projects, TheSpeciesAndMinutesFollowTheSelectedProject) {
    auto& c = launch();
    FocusProject birch = projectNamed("Birches", "birch");
    birch.preferredFocusMinutes = 50;
    FocusProject ginkgo = projectNamed("Ginkgos", "ginkgo");
    UUID birchID = *c.saveProject({birch, true, std::nullopt});   // "oak" follows the reload
    EXPECT_EQ(c.settings().get().selectedTreeSpeciesID, "birch");
    UUID ginkgoID = *c.saveProject({ginkgo, true, std::nullopt});

    c.selectProject(birchID, false, false);
    EXPECT_EQ(c.settings().get().selectedTreeSpeciesID, "birch");
    EXPECT_EQ(c.settings().get().focusMinutes, 50);
    c.selectProject(ginkgoID, false, false);   // birch came from the previous project
    EXPECT_EQ(c.settings().get().selectedTreeSpeciesID, "ginkgo");

    c.selectTreeSpecies("momiji");                 // the user's own choice
    // Selecting Birches with false twice brought birch and 50 minutes above. With true, the user's
    // momiji stays, and so do the 30 minutes set next.
    c.selectProject(birchID, true, false);
    EXPECT_EQ(c.settings().get().selectedTreeSpeciesID, "momiji");
    c.setFocusMinutes(30);
    c.selectProject(ginkgoID, true, true);
    c.selectProject(birchID, true, true);
    EXPECT_EQ(c.settings().get().selectedTreeSpeciesID, "momiji");
    EXPECT_EQ(c.settings().get().focusMinutes, 30);
}

TEST_F(Projects, ALinkedFolderNamesItsProjectAndFollowsARename) {
    folders["bookmark-1"] = "/home/me/Notes";
    auto& c = launch();
    UUID id = saveNotesProject(c);
    FocusProject custom = projectNamed("My Drafts");
    custom.folderLink = ProjectFolderLink{"bookmark-2", "/home/me/Drafts"};
    folders["bookmark-2"] = "/home/me/Drafts";
    UUID customID = *c.saveProject({custom, true, std::nullopt});

    // Both folders are renamed before one refresh. Both links take the new path, but only the
    // project named after its folder changes its name.
    folders["bookmark-1"] = "/home/me/Notebook";
    folders["bookmark-2"] = "/home/me/Drafts 2";
    c.refreshProjectFolders();
    EXPECT_EQ(c.project(id)->name, "Notebook");
    EXPECT_EQ(c.project(id)->folderLink->lastKnownPath, "/home/me/Notebook");
    EXPECT_EQ(c.project(customID)->name, "My Drafts");
    EXPECT_EQ(c.project(customID)->folderLink->lastKnownPath, "/home/me/Drafts 2");

    EXPECT_EQ(c.resolvedProjectFolder(id), (ProjectFolderStatus{"Notebook", "/home/me/Notebook", true}));
    // Without the folder, the status falls back to the last known path and reports it as
    // unavailable.
    folders.erase("bookmark-1");
    EXPECT_EQ(c.resolvedProjectFolder(id), (ProjectFolderStatus{"Notebook", "/home/me/Notebook", false}));
    c.openProjectFolder(id);
    EXPECT_EQ(c.projectErrorMessage().get(), "The linked folder is not available.");
    // Opens the refreshed path, and the success also clears the message left by the failed attempt
    // before it.
    c.openProjectFolder(customID);
    EXPECT_EQ(openedFolders, std::vector<std::string>{"/home/me/Drafts 2"});
    EXPECT_FALSE(c.projectErrorMessage().get());
}

TEST_F(Projects, AFolderFoundAgainAfterAMoveIsRefreshedAndSaved) {
    folders["bookmark-1"] = "/home/me/Notes";
    auto& c = launch();
    UUID id = saveNotesProject(c);

    folders.erase("bookmark-1");   // moved away: not found where it was
    // A refresh that cannot find the folder leaves the link as it was, so the last known path is
    // not lost.
    c.refreshProjectFolders();
    EXPECT_EQ(c.project(id)->folderLink->lastKnownPath, "/home/me/Notes");

    folders["bookmark-1"] = "/home/me/Archive/Notes Old";   // the background search found it
    // Called by hand in place of the search. The controller must refresh its projects from this
    // callback, with no further call from the test.
    folderAccess->onFolderFound();
    EXPECT_EQ(c.project(id)->name, "Notes Old");
    // Read from the store, since the controller's own list would not show whether the new path was
    // saved.
    for (const auto& stored : store->loadProjects(true)) {
        if (stored.id == id) {
            EXPECT_EQ(stored.folderLink->lastKnownPath, "/home/me/Archive/Notes Old");
        }
    }
}

TEST_F(Projects, AChosenItemThatIsNotAFolderSavesNothing) {
    auto& c = launch();
    auto file = folder.write("notes.txt", "x");
    // The count shows that the project is not saved without its link when the chosen item is
    // refused.
    auto count = c.projects().get().size();
    EXPECT_FALSE(c.saveProject({projectNamed("Loose"), true, file}));
    EXPECT_EQ(c.projectErrorMessage().get(), "Could not save project. Check the linked folder and try again.");
    EXPECT_EQ(c.projects().get().size(), count);
}

TEST_F(Projects, EditingAnArchivedProjectIsRefused) {
    auto& c = launch();
    // A copy, so the project can still be edited and submitted after it has left the active list.
    FocusProject study = c.projects().get()[1];
    c.archiveProject(study.id);
    study.name = "Study hard";
    EXPECT_FALSE(c.saveProject({study, false, std::nullopt}));
    EXPECT_EQ(c.projectErrorMessage().get(), "This project is no longer available.");

    FocusProject work = c.projects().get()[0];
    work.name = "Work!";
    // The edit is valid this time and only the write fails. The controller must go on showing
    // "Work", the name that is stored.
    writesFail = true;
    EXPECT_FALSE(c.saveProject({work, false, std::nullopt}));
    EXPECT_EQ(c.projectErrorMessage().get(), "Could not save project.");
    EXPECT_EQ(c.projects().get()[0].name, "Work");
}

} // namespace
} // namespace orvane
