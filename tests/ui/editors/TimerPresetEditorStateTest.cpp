/*
 * Tests the state behind the preset sheet without drawing anything. begin() stores a draft and an
 * original, closing compares the two, and save() hands the draft to the controller. afterDismiss
 * holds a host's follow-up, which runs once when the editor closes for the host's sake or after a
 * save, and is dropped when the user closes or keeps editing.
 */
#include "EditorsFixture.h"

#include <gtest/gtest.h>

namespace timer_preset_editor_state_test {

using namespace orvane;

namespace {

struct PresetEditor : orvane::testing::EditorsFixture {
    // Returns a copy of the first preset, read anew on each call.
    TimerPreset stored() { return controller->timerPresets().get()[0]; }
    // Needs an open editor, since the draft is dereferenced unchecked.
    void editName(const std::string& name) {
        presetEditor.draft.modify([&](std::optional<TimerPreset>& d) { d->name = name; });
    }
};

} // namespace

TEST_F(PresetEditor, BeginOpensOnceAndKeepsTheOpenDraft) {
    launch();
    presetEditor.error.set("old");
    presetEditor.begin(stored(), false);
    EXPECT_EQ(presetEditor.draft.get(), stored());
    EXPECT_EQ(presetEditor.original.get(), stored());
    EXPECT_FALSE(presetEditor.isNew.get());
    EXPECT_EQ(presetEditor.error.get(), std::nullopt);
    editName("Mine");
    // A second begin() while a draft is open is ignored whole: neither the other preset nor the
    // true for isNew gets through.
    presetEditor.begin(controller->timerPresets().get()[1], true);
    EXPECT_EQ(presetEditor.draft.get()->name, "Mine");
    EXPECT_EQ(presetEditor.original.get(), stored());
    EXPECT_FALSE(presetEditor.isNew.get());
}

TEST_F(PresetEditor, ClosingAsksOnlyWhenSomethingChanged) {
    launch();
    struct Case {
        const char* name;
        std::function<void(PresetEditor&)> change;
        bool asks;
    };
    const Case cases[] = {
        {"untouched", [](PresetEditor&) {}, false},
        {"renamed", [](PresetEditor& t) { t.editName("Renamed"); }, true},
        {"renamed and back", [](PresetEditor& t) {
             // Going back to the old name leaves nothing to ask about, because the values are
             // compared and no mark of having been touched is kept.
             std::string name = t.stored().name;
             t.editName("Renamed");
             t.editName(name);
         }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        presetEditor.begin(stored(), false);
        c.change(*this);
        int followUps = 0;
        presetEditor.afterDismiss = [&] { ++followUps; };
        presetEditor.requestClose();
        EXPECT_EQ(presetEditor.showDiscard.get(), c.asks);
        EXPECT_EQ(presetEditor.draft.get().has_value(), c.asks);
        EXPECT_EQ(followUps, 0);   // the user's close drops a host's follow-up
        if (c.asks) {
            presetEditor.keepEditing();
            EXPECT_FALSE(presetEditor.showDiscard.get());
            EXPECT_TRUE(presetEditor.draft.get());
            presetEditor.dismiss();   // "Discard Changes"
        }
        EXPECT_FALSE(presetEditor.draft.get());
    }
}

TEST_F(PresetEditor, SaveRefusesBlankNamesAndBusyTimesAndKeepsTheDraft) {
    launch();
    presetEditor.begin(stored(), false);
    editName("   ");
    EXPECT_FALSE(presetEditor.save(*controller));
    EXPECT_EQ(presetEditor.error.get(), "Enter a preset name.");
    // The refused name stays as typed, blanks included.
    EXPECT_EQ(presetEditor.draft.get()->name, "   ");

    editName("Deep mornings");
    controller->startFocus();
    EXPECT_FALSE(presetEditor.save(*controller));
    EXPECT_EQ(presetEditor.error.get(), "Finish the current session or routine before saving this preset.");
    EXPECT_EQ(presetEditor.draft.get()->name, "Deep mornings");
    // Ended here so that the next refusal can come only from the failing write.
    controller->cancelSession();

    writesFail = true;
    EXPECT_FALSE(presetEditor.save(*controller));
    // Without this check the comparison below would also pass if both messages were missing.
    ASSERT_TRUE(controller->timerPresetErrorMessage().get());
    EXPECT_EQ(presetEditor.error.get(), controller->timerPresetErrorMessage().get());
    EXPECT_EQ(presetEditor.draft.get()->name, "Deep mornings");
}

TEST_F(PresetEditor, ASuccessfulSaveClosesAndRunsTheFollowUpOnce) {
    launch();
    presetEditor.begin(stored(), true);
    editName("Deep mornings");
    // Set by hand, as is the error, so that the checks below can see the save clear them.
    presetEditor.showDiscard.set(true);
    presetEditor.error.set("old");
    int followUps = 0;
    presetEditor.afterDismiss = [&] { ++followUps; };
    EXPECT_TRUE(presetEditor.save(*controller));
    EXPECT_EQ(followUps, 1);
    EXPECT_FALSE(presetEditor.draft.get());
    EXPECT_FALSE(presetEditor.original.get());
    EXPECT_FALSE(presetEditor.error.get());
    EXPECT_FALSE(presetEditor.showDiscard.get());
    // Closing resets the other fields but leaves this flag as begin() set it.
    EXPECT_TRUE(presetEditor.isNew.get());
    EXPECT_FALSE(presetEditor.afterDismiss);
    EXPECT_EQ(controller->timerPresets().get()[0].name, "Deep mornings");
}

TEST_F(PresetEditor, AHostClosesFirstThenFollowsUp) {
    launch();
    int followUps = 0;
    auto followUp = [&] { ++followUps; };
    // No editor open: the host goes ahead.
    presetEditor.closeBefore(followUp);
    EXPECT_EQ(followUps, 1);
    // A clean editor closes at once.
    presetEditor.begin(stored(), false);
    presetEditor.closeBefore(followUp);
    EXPECT_EQ(followUps, 2);
    EXPECT_FALSE(presetEditor.draft.get());
    // Unsaved changes ask; "Discard Changes" closes and follows up, "Keep Editing" and Cancel drop it.
    presetEditor.begin(stored(), false);
    editName("Changed");
    presetEditor.closeBefore(followUp);
    EXPECT_TRUE(presetEditor.showDiscard.get());
    EXPECT_EQ(followUps, 2);
    presetEditor.dismiss();
    EXPECT_EQ(followUps, 3);

    // Two ways to lose the follow-up: keeping the draft, and asking to close as the user while the
    // question is open. In both, the later dismiss() closes the editor without running it, so the
    // count stays 3.
    presetEditor.begin(stored(), false);
    editName("Changed");
    presetEditor.closeBefore(followUp);
    presetEditor.keepEditing();
    presetEditor.requestClose();
    presetEditor.dismiss();
    presetEditor.begin(stored(), false);
    editName("Changed");
    presetEditor.closeBefore(followUp);
    presetEditor.requestClose();
    presetEditor.dismiss();
    EXPECT_EQ(followUps, 3);
}

} // namespace timer_preset_editor_state_test
