/*
 * Checks how the focus controller seeds, validates, orders, selects and deletes timer presets. A
 * test starts a controller through launch() or relaunch(), acts on it, then compares its
 * observable values with what the store holds, because the two may differ while writes are
 * refused. The writesFail flag causes that refusal, and a relaunch within a test shows what
 * survives to the next program start.
 */
#include "ControllerFixture.h"

#include "platform/runloop/WriteRetry.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

using Presets = testing::ControllerFixture;

// Keeps the list's order, so comparing the result checks the sorting of presets as well as which
// ones exist.
std::vector<std::string> names(const std::vector<TimerPreset>& presets) {
    std::vector<std::string> list;
    for (const auto& p : presets) list.push_back(p.name);
    return list;
}

TEST_F(Presets, TheBuiltInPresetsAreAddedOnceAndNotAgainAfterDeletion) {
    auto& c = launch();
    ASSERT_EQ(names(c.timerPresets().get()), (std::vector<std::string>{"Classic 25/5", "Deep Work 50/10"}));
    const auto& classic = c.timerPresets().get()[0];
    EXPECT_EQ(classic.focusMinutes, 25);
    EXPECT_EQ(classic.breakMinutes, 5);
    EXPECT_EQ(classic.roundCount, 4);
    EXPECT_EQ(classic.projectID, c.selectedProjectID().get());
    EXPECT_EQ(classic.worldID, "tannewyk");
    EXPECT_EQ(c.timerPresets().get()[1].focusMinutes, 50);
    EXPECT_EQ(store->loadAppPreferences().timerPresetSeedVersion, 1);

    // Taken as a copy because the loop deletes from the list that would otherwise be walked. After
    // the relaunch, an emptied list must not be mistaken for one that was never seeded.
    auto seeded = c.timerPresets().get();
    for (const auto& preset : seeded) c.deleteTimerPreset(preset.id);
    EXPECT_TRUE(c.timerPresets().get().empty());
    EXPECT_TRUE(relaunch().timerPresets().get().empty());
}

TEST_F(Presets, ABuiltInNameAlreadyPresentIsSkipped) {
    // The user's preset has to be stored before the controller starts and seeds. Names match
    // without regard to case, so only the second built-in is added and the user's spelling stays.
    openStore();
    TimerPreset own;
    own.id = UUID::random();
    own.name = "classic 25/5";
    own.projectID = FocusProject::defaultProjects()[0].id;
    store->saveTimerPreset(own);
    auto& c = launch();
    EXPECT_EQ(names(c.timerPresets().get()), (std::vector<std::string>{"classic 25/5", "Deep Work 50/10"}));
}

// A store that cannot be written (read-only, a full disk) still offers the built-in presets, from
// memory, and the failure is said; the next launch adds them.
TEST_F(Presets, AFailedSeedingOffersTheBuiltInsFromMemoryAndIsTriedAgainAtTheNextLaunch) {
    auto& c = relaunch(0, [this] { writesFail = true; });
    EXPECT_EQ(names(c.timerPresets().get()), (std::vector<std::string>{"Classic 25/5", "Deep Work 50/10"}));
    EXPECT_EQ(c.timerPresetErrorMessage().get(), "ORVANE could not create the default timer presets.");
    EXPECT_TRUE(store->loadTimerPresets().empty());
    EXPECT_EQ(relaunch(0, [this] { writesFail = false; }).timerPresets().get().size(), 2u);
    EXPECT_EQ(store->loadTimerPresets().size(), 2u);
}

// Once the store can be written again while the program runs, the presets it offered from memory
// are added under the ids they were offered with, and the failure is no longer said.
TEST_F(Presets, BuiltInsOfferedFromMemoryAreAddedOnceTheStoreCanBeWritten) {
    auto& c = relaunch(0, [this] { writesFail = true; });
    const auto offered = c.timerPresets().get();
    ASSERT_EQ(offered.size(), 2u);
    engine.loop.advance(30);
    EXPECT_TRUE(store->loadTimerPresets().empty()) << "added while the store refuses";
    writesFail = false;
    // An advance by the longest delay between retries reaches the next attempt however far the
    // waits have grown by then.
    engine.loop.advance(platform::WriteRetry::longestDelay);
    EXPECT_EQ(store->loadTimerPresets(), offered);
    EXPECT_EQ(c.timerPresets().get(), offered);
    EXPECT_FALSE(c.timerPresetErrorMessage().get());
    EXPECT_EQ(store->loadAppPreferences().timerPresetSeedVersion, 1);
}

TEST_F(Presets, SavingNormalisesOrRefusesWithTheStoresReason) {
    auto& c = launch();
    TimerPreset preset;
    preset.id = UUID::random();
    preset.name = "  Reading  ";
    // Numbers outside the limits are clamped, not refused: 200 focus minutes become 180, 0 break
    // minutes become 1 and 20 rounds become 12.
    preset.focusMinutes = 200;
    preset.breakMinutes = 0;
    preset.roundCount = 20;
    preset.projectID = c.selectedProjectID().get();
    ASSERT_TRUE(c.createTimerPreset(preset));
    TimerPreset saved;
    for (const auto& p : c.timerPresets().get())
        if (p.id == preset.id) saved = p;
    EXPECT_EQ(saved.name, "Reading");
    EXPECT_EQ(saved.focusMinutes, 180);
    EXPECT_EQ(saved.breakMinutes, 1);
    EXPECT_EQ(saved.roundCount, 12);

    // A fresh id makes the next drafts new presets, so the refusals are about the name: blank
    // after trimming, then equal to "Reading" apart from case.
    preset.id = UUID::random();
    preset.name = "   ";
    EXPECT_FALSE(c.createTimerPreset(preset));
    EXPECT_EQ(c.timerPresetErrorMessage().get(), "Enter a name for the timer preset.");
    preset.name = "READING";
    EXPECT_FALSE(c.createTimerPreset(preset));
    EXPECT_EQ(c.timerPresetErrorMessage().get(), "A timer preset with this name already exists.");

    c.startFocus();   // a plain session: managing presets is refused
    preset.name = "Walk";
    EXPECT_FALSE(c.createTimerPreset(preset));
    EXPECT_EQ(c.timerPresetErrorMessage().get(), "Finish the current preset before managing timer presets.");
}

TEST_F(Presets, MovingStaysInsideTheList) {
    auto& c = launch();
    TimerPreset third;
    third.id = UUID::random();
    third.name = "Third";
    third.projectID = c.selectedProjectID().get();
    third.sortOrder = 2;
    ASSERT_TRUE(c.createTimerPreset(third));
    auto before = names(c.timerPresets().get());

    writesFail = true;   // a move that changes nothing writes nothing, so it cannot fail either
    c.reorderTimerPresets(c.timerPresets().get().front(), -1);
    c.reorderTimerPresets(c.timerPresets().get().back(), +1);
    EXPECT_EQ(names(c.timerPresets().get()), before);
    EXPECT_FALSE(c.timerPresetErrorMessage().get());

    writesFail = false;
    // The target is held to the list: from index 0 of three, +5 ends at index 2 and the others
    // close up.
    c.reorderTimerPresets(c.timerPresets().get().front(), +5);
    EXPECT_EQ(names(c.timerPresets().get()), (std::vector<std::string>{"Deep Work 50/10", "Third", "Classic 25/5"}));
    // The lowest 64-bit value has no positive counterpart, so negating it would overflow; from
    // index 2 it must simply lead to index 0.
    c.reorderTimerPresets(c.timerPresets().get().back(), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(names(c.timerPresets().get()), (std::vector<std::string>{"Classic 25/5", "Deep Work 50/10", "Third"}));
}

TEST_F(Presets, SelectionKeepsOrClearsTheLaunchDraft) {
    auto& c = launch();
    UUID classic = c.timerPresets().get()[0].id;
    UUID deep = c.timerPresets().get()[1].id;
    c.selectTimerPreset(classic);
    TimerPresetLaunchDraft draft;
    draft.presetID = classic;
    draft.focusMinutes = 40;
    c.setTimerPresetLaunchDraft(draft);

    // Choosing the selected preset again keeps the edited 40 minutes, an unknown id changes
    // nothing, and a real change of preset drops the draft.
    c.selectTimerPreset(classic);
    EXPECT_EQ(c.timerPresetLaunchDraft().get(), draft);
    c.selectTimerPreset(UUID::random());
    EXPECT_EQ(c.selectedTimerPresetID().get(), classic);
    c.selectTimerPreset(deep);
    EXPECT_EQ(c.selectedTimerPresetID().get(), deep);
    EXPECT_FALSE(c.timerPresetLaunchDraft().get());

    // A selection that cannot be stored is not shown either, so deep stays selected.
    writesFail = true;
    c.selectTimerPreset(classic);
    EXPECT_EQ(c.selectedTimerPresetID().get(), deep);

    writesFail = false;
    // Deleting the selected preset clears the selection, so the start that follows is a plain
    // session.
    c.deleteTimerPreset(deep);
    EXPECT_FALSE(c.selectedTimerPresetID().get());
    c.startFocus();
    EXPECT_FALSE(c.activeTimerPresetRun().get());
    EXPECT_TRUE(c.activeSession().get());
}

TEST_F(Presets, ADraftOfADeletedPresetDoesNotOutliveARestart) {
    auto& c = launch();
    UUID classic = c.timerPresets().get()[0].id;
    c.selectTimerPreset(classic);
    TimerPresetLaunchDraft draft;
    draft.presetID = classic;
    c.setTimerPresetLaunchDraft(draft);
    // Stores selection and draft while the preset exists. The preset is then deleted behind the
    // controller's back, so the saved preferences refer to an id that is gone.
    c.savePreferences();
    store->deleteTimerPreset(classic);

    auto& again = relaunch();
    EXPECT_FALSE(again.selectedTimerPresetID().get());
    EXPECT_FALSE(again.timerPresetLaunchDraft().get());
}

} // namespace
} // namespace orvane
