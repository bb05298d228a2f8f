/*
 * Drives the object behind config() and reads the outcome back through the controller c(), to pin
 * where a choice of minutes, project, tree, world, intention or task ends up. With no preset
 * selected, a choice goes to the controller's own settings and selections. With a preset selected
 * it goes into a launch draft, while the preset and settings keep their values. Reads fall through
 * in the order draft, preset, controller. Stored tasks and preferences are written before
 * launch(), because the controller is expected to start up with them.
 */
#include "TimerFixture.h"

#include <gtest/gtest.h>

namespace orvane::timer_start_configuration_test {
namespace {

using Configuration = testing::TimerFixture;

// The fresh id keeps projects apart even under equal names. The family and minutes are the
// project's own defaults, which selecting it may copy into the settings; nullopt minutes give it
// no preferred length.
FocusProject projectNamed(const std::string& name, const std::string& family, std::optional<std::int64_t> minutes) {
    FocusProject p;
    p.id = UUID::random();
    p.name = name;
    p.colorHex = "#336699";
    p.preferredObjectFamily = family;
    p.preferredFocusMinutes = minutes;
    return p;
}

TEST_F(Configuration, WithoutAPresetMinutesAreClampedAndBecomeTheUsersOwn) {
    launch();
    EXPECT_FALSE(config().explicitDuration);
    // 0 lies below the range 1 to 180 and is raised to 1. The clamped value still counts as the
    // user's choice, so the flag turns true.
    config().setFocusMinutes(0);
    EXPECT_EQ(c().settings().get().focusMinutes, 1);
    EXPECT_TRUE(config().explicitDuration);
    // 500 is cut to 180, and the effective value agrees with the setting because no draft or
    // preset lies over it.
    config().setFocusMinutes(500);
    EXPECT_EQ(c().settings().get().focusMinutes, 180);
    EXPECT_EQ(config().focusMinutes(), 180);
    EXPECT_FALSE(c().timerPresetLaunchDraft().get());
}

TEST_F(Configuration, EffectiveValuesComeFromTheDraftThenThePresetThenTheController) {
    launch();
    // Set on the controller directly, so the lowest layer alone supplies this text.
    c().setFocusIntention("Tidy the desk");
    EXPECT_EQ(config().projectID(), c().selectedProjectID().get());
    EXPECT_EQ(config().worldID(), c().activeWorldID().get());
    EXPECT_EQ(config().treeSpeciesID(), c().settings().get().selectedTreeSpeciesID);
    EXPECT_EQ(config().focusIntention(), "Tidy the desk");
    EXPECT_EQ(config().focusMinutes(), 25);

    // The copy needs its own id to be a preset apart from the classic one. Its values differ from
    // the controller's, 35 minutes against 25 for instance, so a matching read can only come from
    // the preset.
    TimerPreset sprint = classic();
    sprint.id = UUID::random();
    sprint.name = "Sprint";
    sprint.focusMinutes = 35;
    sprint.projectID = personal;
    sprint.treeSpeciesID = "ume";
    sprint.focusIntention = "Outline chapter";
    ASSERT_TRUE(c().createTimerPreset(sprint));
    config().selectTimerPreset(sprint.id);
    EXPECT_EQ(config().projectID(), personal);
    EXPECT_EQ(config().treeSpeciesID(), "ume");
    EXPECT_EQ(config().focusIntention(), "Outline chapter");
    EXPECT_EQ(config().focusMinutes(), 35);

    // This creates a draft that holds the project. Minutes and tree were not chosen in it, so
    // those reads still fall through to the preset's 35 and "ume".
    config().selectProject(study);
    EXPECT_EQ(config().projectID(), study);   // from the draft
    EXPECT_EQ(config().treeSpeciesID(), "ume");   // still the preset's
    EXPECT_EQ(config().focusMinutes(), 35);
    EXPECT_EQ(config().focusIntention(), "Outline chapter");   // the draft took the effective one

    // A draft intention of blanks is no intention, and hides the preset's.
    config().setFocusIntention("   \n");
    // Asserted first because the next line dereferences the optional. The draft itself survives
    // with an empty intention, and the empty read shows that an intention, unlike minutes, does
    // not fall through to the preset.
    ASSERT_TRUE(c().timerPresetLaunchDraft().get());
    EXPECT_FALSE(c().timerPresetLaunchDraft().get()->focusIntention);
    EXPECT_EQ(config().focusIntention(), "");
}

TEST_F(Configuration, WithAPresetChoicesGoIntoTheLaunchDraftAndThePresetStays) {
    launch();
    config().selectTimerPreset(classic().id);
    // Preset, settings and selected project are copied by value before the choices below, so the
    // later comparisons would show anything that leaked past the draft.
    TimerPreset before = classic();
    PomodoroSettings settings = c().settings().get();
    UUID selected = c().selectedProjectID().get();

    config().setFocusMinutes(40);
    config().selectProject(study);
    config().selectTreeSpecies("birch");
    // A blank world id is not stored as given: the draft ends up with "tannewyk".
    config().selectWorld("  \t ");
    auto draft = *c().timerPresetLaunchDraft().get();
    EXPECT_EQ(draft.presetID, before.id);
    EXPECT_EQ(draft.focusMinutes, 40);
    EXPECT_EQ(draft.projectID, study);
    EXPECT_EQ(draft.treeSpeciesID, "birch");
    EXPECT_EQ(draft.worldID, "tannewyk");
    EXPECT_EQ(config().focusMinutes(), 40);
    // The two flags guard choices against a project's defaults on the path without a preset. Here
    // the draft already holds the choices, so the flags stay down.
    EXPECT_FALSE(config().explicitDuration);
    EXPECT_FALSE(config().explicitElement);

    EXPECT_EQ(classic(), before);
    EXPECT_EQ(c().settings().get(), settings);
    EXPECT_EQ(c().selectedProjectID().get(), selected);

    // The 40 comes from the draft, the 5 minute break and 4 rounds from the preset. The total
    // agrees with 4 × (40 + 5) = 180, so a break is counted for the last round too.
    auto shown = presentation();
    EXPECT_EQ(shown.headline, "40/5 × 4");
    EXPECT_EQ(shown.detail, "180 min across 4 rounds");
    EXPECT_EQ(shown.project->id, study);
    EXPECT_EQ(shown.rewardSpecies->id, "birch");

    // The draft is kept with the preferences.
    auto& again = relaunch();
    // The draft was copied by value above, so this compares the reloaded one with what was held
    // before the relaunch.
    EXPECT_EQ(again.timerPresetLaunchDraft().get(), draft);
}

TEST_F(Configuration, AFailedDraftSaveRestoresThePreviousDraft) {
    launch();
    config().selectTimerPreset(classic().id);
    // This save succeeds and sets the state that the failed ones must return to.
    config().setFocusMinutes(40);
    auto draft = c().timerPresetLaunchDraft().get();
    // From here saves fail. One call changes a value the draft already has, 40 to 50, the other
    // changes its project; neither may stay behind in memory.
    writesFail = true;
    config().setFocusMinutes(50);
    config().selectProject(study);
    EXPECT_EQ(c().timerPresetLaunchDraft().get(), draft);
    EXPECT_EQ(c().persistenceErrorMessage().get(), "ORVANE could not save app preferences.");
}

TEST_F(Configuration, ChosenMinutesAndTreeOutweighAProjectsOwnUntilAFocusStarts) {
    launch();
    // The two projects differ in tree and in minutes, 50 and 35, and neither length equals the 40
    // and 20 chosen below, so a value read later tells its source.
    UUID birches = *c().saveProject({projectNamed("Birches", "birch", 50), true, std::nullopt});
    UUID ginkgos = *c().saveProject({projectNamed("Ginkgos", "ginkgo", 35), true, std::nullopt});
    config().selectProject(work);

    // The chosen 40 outlasts the project's 50, while the tree, which nobody chose, follows the
    // project to "birch".
    config().setFocusMinutes(40);
    config().selectProject(birches);
    EXPECT_EQ(c().selectedProjectID().get(), birches);
    EXPECT_EQ(c().settings().get().focusMinutes, 40);
    EXPECT_EQ(c().settings().get().selectedTreeSpeciesID, "birch");

    // A started focus uses up the chosen minutes: the flag falls, and the next project may bring
    // its own length again.
    ASSERT_TRUE(config().startFocus());
    EXPECT_FALSE(config().explicitDuration);
    EXPECT_FALSE(config().startFocus());   // not idle
    // Back to idle, since choices and starts are refused otherwise; then Ginkgos brings its 35.
    c().cancelSession();
    config().selectProject(ginkgos);
    EXPECT_EQ(c().settings().get().focusMinutes, 35);

    // The reverse case: the chosen tree outweighs the project's "birch", while the minutes follow
    // the project to 50.
    config().selectTreeSpecies("sugi");
    EXPECT_TRUE(config().explicitElement);
    config().selectProject(birches);
    EXPECT_EQ(c().settings().get().selectedTreeSpeciesID, "sugi");
    EXPECT_EQ(c().settings().get().focusMinutes, 50);

    // A change of preset forgets the chosen minutes; choosing the same one again does not.
    config().setFocusMinutes(20);
    // No preset is selected at this point, so nullopt is the same choice again and the flag stays
    // up. Selecting the classic preset is a real change and clears it.
    config().selectTimerPreset(std::nullopt);
    EXPECT_TRUE(config().explicitDuration);
    config().selectTimerPreset(classic().id);
    EXPECT_FALSE(config().explicitDuration);
}

TEST_F(Configuration, WhileABreakIsPendingOnlyTheTaskChoiceIsTaken) {
    // The store must be open before the preferences go through it, and both must happen before
    // launch() for the controller to start with the break pending.
    openStore();
    storeLinkedTasks();
    AppPreferences preferences;
    preferences.selectedProjectID = work;
    preferences.pendingBreakKind = SessionKind::shortBreak;
    store->saveAppPreferences(preferences);
    launch();
    ASSERT_EQ(c().pendingBreakKind().get(), SessionKind::shortBreak);
    EXPECT_FALSE(config().isIdle());

    // The setters below return nothing that tells of a refusal, so it is shown by the controller's
    // state being unchanged after them.
    auto settings = c().settings().get();
    config().selectTimerPreset(classic().id);
    config().setFocusMinutes(40);
    config().selectProject(study);
    config().selectWorld("tannewyk");
    config().selectTreeSpecies("birch");
    config().setFocusIntention("Anything");
    EXPECT_FALSE(config().startFocus());
    EXPECT_FALSE(c().activeSession().get());
    EXPECT_FALSE(c().selectedTimerPresetID().get());
    EXPECT_FALSE(c().timerPresetLaunchDraft().get());
    EXPECT_EQ(c().settings().get(), settings);
    EXPECT_EQ(c().focusIntentionDraft().get(), "");
    EXPECT_FALSE(config().explicitDuration);
    EXPECT_FALSE(config().explicitElement);

    // The task is taken but its project is not: Work stays selected, whereas an idle timer would
    // move to Study with the task.
    config().selectTask(task("draft"));   // its list belongs to Study
    EXPECT_EQ(c().taskSync().selectedTask(), task("draft"));
    EXPECT_EQ(c().selectedProjectID().get(), work);
}

TEST_F(Configuration, ATaskBringsItsProjectAndAnotherProjectDropsIt) {
    storeLinkedTasks();
    launch();
    config().selectProject(work);

    config().selectTask(task("draft"));
    EXPECT_EQ(c().selectedProjectID().get(), study);
    EXPECT_EQ(c().settings().get().selectedTreeSpeciesID, "birch");   // Study's own tree came along

    // A list linked to a project that no longer exists keeps the project and the task.
    config().selectTask(task("post"));
    EXPECT_EQ(c().selectedProjectID().get(), study);
    EXPECT_EQ(c().taskSync().selectedTask(), task("post"));
    // The task's list has no existing project to conflict with Personal, so the task stays
    // selected.
    config().selectProject(personal);
    EXPECT_EQ(c().taskSync().selectedTask(), task("post"));

    // This task does bring Study back, so moving to Personal afterwards contradicts it and drops
    // it, unlike the task before.
    config().selectTask(task("plants"));
    EXPECT_EQ(c().selectedProjectID().get(), study);
    config().selectProject(personal);
    EXPECT_FALSE(c().taskSync().selectedTask());

    // With a preset the task's project goes into the draft, and another preset drops the task.
    config().selectTimerPreset(classic().id);
    // Only the draft moves to Study; the controller's own selection stays on Personal.
    config().selectTask(task("draft"));
    EXPECT_EQ(c().timerPresetLaunchDraft().get()->projectID, study);
    EXPECT_EQ(c().selectedProjectID().get(), personal);
    config().selectTimerPreset(std::nullopt);
    EXPECT_FALSE(c().taskSync().selectedTask());
}

TEST_F(Configuration, TheProjectMenuListsProjectsThenASeparatorAndNewProject) {
    launch();
    config().selectProject(study);
    int newProjectRequests = 0;
    auto entries = config().projectMenuEntries([&] { ++newProjectRequests; });
    const auto& projects = c().projects().get();
    // The two extra entries are the separator and New Project, which later lines reach by counting
    // from the end.
    ASSERT_EQ(entries.size(), projects.size() + 2);
    for (std::size_t i = 0; i < projects.size(); ++i) {
        EXPECT_EQ(entries[i].title, projects[i].name);
        EXPECT_EQ(entries[i].selected, projects[i].id == study);
        EXPECT_EQ(entries[i].dotHex, projects[i].colorHex);
        EXPECT_FALSE(entries[i].subtitle);   // no task connection
        EXPECT_TRUE(entries[i].action);
    }
    const auto& separator = entries[entries.size() - 2];
    EXPECT_EQ(separator.title, "");
    EXPECT_FALSE(separator.selected || separator.dotHex || separator.subtitle || separator.action);
    const auto& newProject = entries.back();
    EXPECT_EQ(newProject.title, "New Project…");
    EXPECT_FALSE(newProject.selected || newProject.dotHex || newProject.subtitle);
    // The entry calls the callback given to projectMenuEntries() and leaves the rest to that
    // caller.
    newProject.action();
    EXPECT_EQ(newProjectRequests, 1);

    // Entries and projects share their indexes, so entry 2 must select project 2. This needs at
    // least three projects.
    entries[2].action();
    EXPECT_EQ(c().selectedProjectID().get(), projects[2].id);
}

TEST_F(Configuration, WithTasksConnectedAProjectShowsItsListsAndOpenTasks) {
    storeLinkedTasks();
    launch();
    auto entries = config().projectMenuEntries([] {});
    EXPECT_FALSE(entries[1].subtitle);   // lists not loaded yet
    // Entries are built from what is loaded at the time of the call, so the menu has to be asked
    // for again after loading.
    loadTaskLists();
    entries = config().projectMenuEntries([] {});
    EXPECT_EQ(entries[1].title, "Study");
    // The names of the project's lists come first, joined by commas, then the open tasks of those
    // lists together.
    EXPECT_EQ(entries[1].subtitle, "Home, Inbox · 2 open");
    EXPECT_FALSE(entries[0].subtitle);
}

} // namespace
} // namespace orvane::timer_start_configuration_test
