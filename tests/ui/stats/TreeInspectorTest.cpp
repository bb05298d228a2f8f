/*
 * Drives the Tree Inspector of the forest page as a user would: tapping labels, pressing keys and
 * reading back texts, facts and tooltips through p(). A test that changes the planted session, its
 * tree or the Writing project does so before open(), which stores them and shows the last object
 * given. Changes of state go through c(), and a p().update() follows where the page has to catch
 * up with them before it is read.
 */
#include "ChaptersFixture.h"

#include "platform/foundation/DateFormatter.h"

namespace orvane {
namespace {

using namespace platform::ui;

struct TreeInspector : testing::ChaptersFixture {
    FocusSession planted = session(local(3, 1, 9, 0), 25, writing.id, "Outline chapter two");
    // Has to stay below planted, since members are initialised in order of declaration and the oak
    // is made from that session.
    WorldObject oak = tree(planted, "oak");

    // Stores the sessions and objects, opens the page on `selected` and shows its details.
    void open(const std::vector<FocusSession>& sessions, const std::vector<WorldObject>& objects, std::vector<FocusProject> projects = {}) {
        projects.push_back(writing);
        storeAll(sessions, objects, projects);
        // The last object is the one shown, so the list must not be empty and its order matters to
        // the tests.
        selection.set(objects.back().id);
        p();
        ASSERT_TRUE(p().text("Tree Inspector"));
    }
    // The value of a fact row, read as assistive technology reads the row.
    std::string fact(const std::string& label) {
        for (auto& e : p().accessibilityElements())
            if (auto found = factIn(e, label + ", ")) return *found;
        // Throwing ends the test with the missing label named, where an empty string would look
        // like a fact without a value.
        throw std::logic_error("no fact " + label);
    }
    // Searches depth first and returns the first match. The prefix must start the label and is cut
    // off: with "Planned, " the label "Planned, 25 min" yields "25 min".
    static std::optional<std::string> factIn(const AccessibilityElement& e, const std::string& prefix) {
        if (e.label.rfind(prefix, 0) == 0) return e.label.substr(prefix.size());
        for (auto& child : e.children)
            if (auto found = factIn(child, prefix)) return found;
        return std::nullopt;
    }
    bool enabled(std::string_view label) { return p().label(label).isEnabled(); }
    std::string pickerHint() {
        // The hint may sit on a view that wraps the picker, so the nearest ancestor that has one
        // supplies it.
        for (Node* n = &treePicker().node(); n; n = n->parent())
            if (n->accessibility.hint) return *n->accessibility.hint;
        return "";
    }
    // The help text of the view around a label (its tooltip).
    std::string helpAround(std::string_view label) {
        for (Node* n = &p().label(label).node(); n; n = n->parent())
            if (n->help) return *n->help;
        return "";
    }
};

TEST_F(TreeInspector, TheFactsOfATreeAndItsSession) {
    // Differs from the planned 25 minutes so that the two rows can't be confused. The oak was made
    // earlier and keeps its date of 9:25, the 9:00 start plus 25 minutes, which is what the Date
    // row shows.
    planted.actualDurationSeconds = 24 * 60;
    open({planted}, {oak});
    EXPECT_TRUE(p().text("Outline chapter two"));
    EXPECT_EQ(inspectedTree(), "Tree 1 · Oak");
    EXPECT_EQ(fact("Date"), platform::formatWithStyles(oak.createdAt, platform::FormatStyle::mediumStyle, platform::FormatStyle::shortStyle));
    EXPECT_EQ(fact("Date"), "Mar 1, 2026, 9:25 AM");
    EXPECT_EQ(fact("Planned"), "25 min");
    EXPECT_EQ(fact("Actual"), "24 min");
    EXPECT_EQ(fact("Project"), "Writing");
    EXPECT_EQ(fact("World element"), "Oak");
    EXPECT_EQ(fact("Chapter"), "Tannewyk · Chapter 1");
    EXPECT_EQ(pickerHint(), "Choose a tree without using the pointer on the forest.");

    p().tap(p().text("Show in History"));
    EXPECT_EQ(sessionsShown, std::vector<UUID>{planted.id});
    EXPECT_FALSE(p().text("Open Project Folder"));  // the project links no folder

    // The intention can be selected and copied.
    const Rect title = p().text("Outline chapter two").frame();
    p().tap({title.x + 2, title.midY()}, 3);
    EXPECT_TRUE(p().key('c', platform::display::Modifier::control));
    EXPECT_EQ(p().clipboardText(), "Outline chapter two");
}

TEST_F(TreeInspector, WithoutItsSessionTheTreeIsUntitledAndOffersNothing) {
    WorldObject orphan = oak;
    // No stored session has this id, so the inspector has only the tree to go by. The actions
    // below must then be absent, not merely disabled.
    orphan.createdFromSessionId = UUID::random();
    open({}, {orphan});
    EXPECT_TRUE(p().text("Untitled focus"));
    EXPECT_EQ(fact("Actual"), "Unavailable");
    EXPECT_TRUE(p().text("The original session details are unavailable."));
    for (auto action : {"Focus Again", "Copy focus intention", "Open Project Folder", "Show in History"}) EXPECT_FALSE(p().text(action)) << action;
}

TEST_F(TreeInspector, FocusAgainIsBlockedWhileASessionRunsOrABreakWaitsOrTheProjectIsGone) {
    auto gone = project("Old", "#777777", Date(2000));
    FocusSession loose = session(local(3, 1, 10, 0), 25, std::nullopt, "Loose");
    WorldObject looseTree = tree(loose, "birch");
    FocusSession old = session(local(3, 1, 11, 0), 25, gone.id, "Old");
    WorldObject oldTree = tree(old, "birch");
    open({planted, loose, old}, {oak, looseTree, oldTree}, {gone});
    struct Case {
        FocusSession session;
        std::optional<std::string> reason;
    };
    // The function is asked directly, while nothing is running, so the project alone decides:
    // loose never had one, and old belongs to one that is stored but doesn't count as available.
    for (const Case& k : {Case{planted, std::nullopt}, Case{loose, "The original project is no longer available."},
                          Case{old, "The original project is no longer available."}})
        EXPECT_EQ(ForestArchiveView::focusAgainBlockReason(k.session, c()), k.reason) << *k.session.focusIntention;
    EXPECT_TRUE(p().text("The original project is no longer available."));
    EXPECT_FALSE(enabled("Focus Again"));
    EXPECT_FALSE(enabled("Copy focus intention"));

    chooseTree("Tree 1 · Oak");
    EXPECT_TRUE(enabled("Focus Again"));
    c().startFocus();
    // The session was started behind the page's back, so the page needs an update before the new
    // reason can be read.
    p().update();
    EXPECT_TRUE(p().text("Finish or cancel the current session first."));
    EXPECT_FALSE(enabled("Focus Again"));
    EXPECT_FALSE(enabled("Copy focus intention"));
    // Finishing the session leaves its break pending, which blocks Focus Again for a different
    // reason.
    finishActiveSession();
    p().update();
    EXPECT_TRUE(p().text("Start or skip the pending break first."));
    EXPECT_FALSE(enabled("Focus Again"));
}

TEST_F(TreeInspector, FocusAgainPreparesTheNextFocusAndSaysHow) {
    planted.plannedDurationSeconds = 200 * 60;  // 3 hr 20 min: the longest focus is 180 minutes
    open({planted}, {oak});
    p().tap(p().text("Focus Again"));
    EXPECT_TRUE(p().text("Next focus prepared: Writing · 180 min."));
    EXPECT_EQ(c().settings().get().focusMinutes, 180);
    // The intention is carried over only once Copy focus intention has been tapped, as the second
    // round below shows.
    EXPECT_EQ(c().focusIntentionDraft().get(), "");

    p().tap(p().text("Copy focus intention"));
    p().tap(p().text("Focus Again"));
    EXPECT_EQ(c().focusIntentionDraft().get(), "Outline chapter two");
    EXPECT_TRUE(p().text("Next focus prepared: Writing · 180 min."));

    writesFail = true;
    p().tap(p().text("Focus Again"));
    EXPECT_TRUE(p().text("The setup could not be saved. Your current setup was not changed."));
}

TEST_F(TreeInspector, APresetRunBetweenRoundsIsOnlyFoundOnPressing) {
    open({planted}, {oak});
    c().selectTimerPreset(c().timerPresets().get()[0].id);
    c().startTimerPreset();
    finishActiveSession();  // the focus round (it plants a tree of its own)
    finishActiveSession();  // its break: the next round waits
    // The state under test: a preset run is active but no session is. The button stays enabled
    // here, and the refusal appears only after the tap.
    ASSERT_TRUE(c().activeTimerPresetRun().get());
    ASSERT_FALSE(c().activeSession().get());
    chooseTree("Tree 1 · Oak");
    EXPECT_TRUE(enabled("Focus Again"));
    p().tap(p().text("Focus Again"));
    EXPECT_TRUE(p().text("Finish or cancel the current session first."));
}

TEST_F(TreeInspector, TheProjectRowFollowsTheTreeAndTheFolderTheSession) {
    writing.folderLink = ProjectFolderLink{"bookmark-1", "/home/ada/Writing"};
    folders["bookmark-1"] = "/home/ada/Writing";
    WorldObject unassigned = oak;
    // Only the tree loses its project; the session still belongs to Writing. The Project row
    // therefore reads Unassigned while the folder is still found through the session.
    unassigned.projectId.reset();
    open({planted}, {unassigned});
    EXPECT_EQ(fact("Project"), "Unassigned");
    EXPECT_TRUE(enabled("Open Project Folder"));
    p().tap(p().text("Open Project Folder"));
    EXPECT_EQ(openedFolders, std::vector<std::string>{"/home/ada/Writing"});
}

TEST_F(TreeInspector, AnUnavailableFolderIsNamedAndCannotBeOpened) {
    // This bookmark has no entry in folders, so it leads nowhere. The tooltip and the message show
    // the path kept in the link itself.
    writing.folderLink = ProjectFolderLink{"bookmark-gone", "/media/usb/Writing"};
    open({planted}, {oak});
    EXPECT_FALSE(enabled("Open Project Folder"));
    EXPECT_EQ(helpAround("Open Project Folder"), "/media/usb/Writing");
    EXPECT_TRUE(p().text("The linked folder is currently unavailable at /media/usb/Writing."));
}

} // namespace
} // namespace orvane
