/*
 * Checks what the history's details pane says about one session and what its repeat button does
 * with the next focus. The page tests store sessions, trees and projects first, then read fact
 * rows, badges and artwork from the driver, or press buttons and look at the controller and the
 * host's records. The rules behind the texts are static functions of SessionExplorerView, and
 * several tests call them directly with sessions that would be awkward to reach through the page.
 * The fixture's clock stands at 2 March, which decides what reads as today or yesterday.
 */
#include "HistoryFixture.h"

#include "model/registry/WorldRegistry.h"
#include "platform/ui/nodes/SelectableTextNode.h"
#include "stats/history/SessionExplorerSupport.h"
#include "ui/design/DesignTestSupport.h"

#include <limits>

namespace orvane {
namespace {

using namespace platform::ui;
using test::describe;

struct HistoryDetail : testing::HistoryFixture {
    FocusProject writing = project("Writing", "#3366AA");

    // The value of a fact row, read as assistive technology reads the row.
    std::string fact(const std::string& label) {
        // The row's label is the name, a comma and a space, then the value. For "Project, Writing"
        // the cut is 7 + 2 characters, which leaves "Writing".
        auto row = elementStartingWith(label + ", ");
        return row.label.substr(label.size() + 2);
    }
    // The sprite of the artwork: its file, and the opacity it is drawn at.
    std::pair<std::string, double> artwork() { return spritesUnder(d().identifier("history.details")).at(0); }
    bool enabled(std::string_view label) { return d().label(label).isEnabled(); }
};

TEST_F(HistoryDetail, ACancelledSessionEndedEarlyAndPlantedNothing) {
    // Ten minutes done of 25 planned. No tree is stored for it, so the pane must do without a
    // world element.
    auto dropped = cancelled(local(3, 2, 9, 5), 10, 25, writing.id, "Outline chapter two");
    storeAll({dropped}, {}, {writing});
    launch();
    PomodoroSettings settings = c().settings().get();
    // The session grew no tree, so the artwork falls back to the species chosen in the timer
    // settings, drawn as a faint sprout. Picking ginkgo shows that the setting is what is read.
    settings.selectedTreeSpeciesID = "ginkgo";
    c().saveTimerSettings(settings);
    // The badge colour checked below is that of the light appearance.
    d().setColorScheme(ColorScheme::light);

    EXPECT_TRUE(d().text("Ended early"));
    auto badge = d().text("CANCELLED");
    EXPECT_EQ(describe(*badge.fill()), "#B68B56");
    EXPECT_EQ(badge.font(), Font::named("Figtree-Bold", 9));
    EXPECT_TRUE(d().text("Tannewyk · nothing was planted"));
    EXPECT_EQ(fact("Duration"), "10 min of 25 min · Custom focus");
    EXPECT_EQ(fact("World element"), "None");
    EXPECT_EQ(fact("Time"), "Today, 9:05 AM – 9:15 AM");
    EXPECT_EQ(fact("Project"), "Writing");
    EXPECT_TRUE(d().text("Pibbet: That focus ended early, so nothing was planted."));
    EXPECT_EQ(artwork(), std::make_pair(std::string("ginkgo_sprout_v2.png"), 0.45));
    EXPECT_FALSE(d().text("Show tree in world"));
}

TEST_F(HistoryDetail, ACompletedSessionNamesTheTreeItsWorldAndChapter) {
    auto planted = session(local(3, 2, 9, 5), 25, writing.id, "Outline chapter two");
    auto oak = tree(planted, "oak");
    // A preset name takes the place of "Custom focus" in the duration row.
    planted.timerPresetName = "Classic 25/5";
    storeAll({planted}, {oak}, {writing});
    d().setColorScheme(ColorScheme::light);

    EXPECT_TRUE(d().text("Oak planted"));
    auto badge = d().text("COMPLETED");
    EXPECT_EQ(describe(*badge.fill()), "#3D472B");
    EXPECT_TRUE(d().text("Tannewyk, Chapter 1"));
    EXPECT_EQ(fact("Duration"), "25 min · Classic 25/5");
    EXPECT_EQ(fact("World element"), "Oak");
    EXPECT_TRUE(d().text("Pibbet: That one grew an Oak. It is still standing."));
    EXPECT_EQ(artwork(), std::make_pair(std::string("oak_mature_v2.png"), 1.0));
    EXPECT_TRUE(d().accessibilityElement("Oak").node);
    d().tap(d().text("Show tree in world"));
    // The host gets the id of the tree, not that of the session.
    EXPECT_EQ(rewardsShown, std::vector<UUID>{oak.id});
}

TEST(HistoryDetailRules, WorldsAndChaptersOfWhatASessionGrew) {
    FocusSession s;
    s.id = UUID::random();
    s.status = SessionStatus::completed;
    s.endedAt = Date(1000);
    // createdFromSessionId ties an object to its session; the lookups below find what a session
    // grew through it.
    auto objectOf = [](const FocusSession& session, const std::string& world, double at) {
        WorldObject o;
        o.id = UUID::random();
        o.worldID = world;
        o.createdAt = Date(at);
        o.createdFromSessionId = session.id;
        o.treeSpeciesID = "oak";
        return o;
    };
    // 1,200 objects planted before it: the third forest of the catalog.
    std::vector<WorldObject> objects;
    // Stands in as the origin of the earlier trees, so that none of them counts as grown by s.
    FocusSession other;
    for (int i = 0; i < 1200; ++i) objects.push_back(objectOf(other, "tannewyk", i));
    // Created at 5000, after the others at 0 to 1199, so it is tree 1201. With 500 trees to a
    // chapter, 1 to 1000 fill two chapters and it falls in the third.
    objects.push_back(objectOf(s, "tannewyk", 5000));
    const auto& registry = WorldRegistry::shared();
    EXPECT_EQ(SessionExplorerView::worldElementLine(s, objects, registry), "Tannewyk, Chapter 3");
    EXPECT_EQ(SessionExplorerView::grownElementName(s, objects), "Oak");

    // Another world: its element has no species name, whatever grew there.
    s.worldID = "ember";
    // The object moves along with its session. It is now the only one in "ember", so the chapter
    // count starts again at 1, and the registry has no world of that name.
    objects.back().worldID = "ember";
    EXPECT_EQ(SessionExplorerView::grownElementName(s, objects), "World element");
    EXPECT_EQ(SessionExplorerView::detailTitle(s, SessionExplorerView::grownElementName(s, objects)), "World element planted");
    EXPECT_EQ(SessionExplorerView::worldElementLine(s, objects, registry), "Unavailable World, Chapter 1");
    EXPECT_EQ(SessionExplorerSupport::outcomeSentence(s.status, SessionExplorerView::grownElementName(s, objects)),
              "That one grew a World element. It is still standing.");

    // A blank world counts as the first one for the name, while the line looks the blank up.
    FocusSession blank = s;
    // A new id cuts the link to the object above, so the name can come only from the session's own
    // rewardTreeSpeciesID.
    blank.id = UUID::random();
    blank.worldID = "  ";
    blank.rewardTreeSpeciesID = "birch";
    EXPECT_EQ(SessionExplorerView::grownElementName(blank, objects), "Birch");
    EXPECT_EQ(SessionExplorerView::worldElementLine(blank, objects, registry), "Unavailable World · nothing was planted");
    blank.rewardTreeSpeciesID.reset();
    // With neither a linked object nor a reward species there is no name at all, and the title
    // falls back to one that depends on the status alone.
    EXPECT_EQ(SessionExplorerView::grownElementName(blank, objects), std::nullopt);
    EXPECT_EQ(SessionExplorerView::detailTitle(blank, std::nullopt), "Focus complete");
    blank.status = SessionStatus::cancelled;
    EXPECT_EQ(SessionExplorerView::detailTitle(blank, std::nullopt), "Ended early");
    EXPECT_EQ(SessionExplorerView::statusBadge(SessionStatus::paused), "PAUSED");
}

TEST_F(HistoryDetail, TimesAndDurationsOfTheFacts) {
    launch();
    auto yesterday = session(local(3, 1, 9, 5), 25);
    EXPECT_EQ(SessionExplorerView::sessionTimeText(yesterday, engine.now(), calendar), "Yesterday, 9:05 AM – 9:30 AM");
    // The same month a year earlier: the text gives weekday and date but no year.
    auto older = session(local(3, 3, 9, 5, 2025), 25);
    EXPECT_EQ(SessionExplorerView::sessionTimeText(older, engine.now(), calendar), "Monday, 3 March, 9:05 AM – 9:30 AM");
    // Without an end the text stops after the start time instead of showing an open range.
    older.endedAt.reset();
    EXPECT_EQ(SessionExplorerView::sessionTimeText(older, engine.now(), calendar), "Monday, 3 March, 9:05 AM");
    // 10.4 minutes are shown as whole minutes, and the planned 90 as 1 hr 30 min. The planned
    // length appears because the session was cancelled.
    auto dropped = cancelled(local(3, 1, 9, 5), 10.4, 90);
    dropped.timerPresetName = "Deep 90";
    EXPECT_EQ(SessionExplorerView::sessionDurationText(dropped), "10 min of 1 hr 30 min · Deep 90");

    // A session's own length is never capped at a day; a damaged one reads 0.
    struct Case {
        double actual, planned;
        SessionStatus status;
        const char* text;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN(), infinite = std::numeric_limits<double>::infinity();
    // Completed rows show the actual time alone, so their planned value has no effect, not even 0.
    // 90000 seconds are 25 hours, and 1800 more make 25 hr 30 min. NaN, negative and infinite
    // lengths read 0 min, and the last row shows that this holds for the planned length too.
    const Case cases[] = {
        {25 * 3600, 25 * 3600, SessionStatus::completed, "25 hr · Custom focus"},
        {90000 + 30 * 60, 0, SessionStatus::completed, "25 hr 30 min · Custom focus"},
        {nan, 1500, SessionStatus::completed, "0 min · Custom focus"},
        {-600, 1500, SessionStatus::completed, "0 min · Custom focus"},
        {infinite, 1500, SessionStatus::completed, "0 min · Custom focus"},
        {600, 26 * 3600, SessionStatus::cancelled, "10 min of 26 hr · Custom focus"},
        {600, -infinite, SessionStatus::cancelled, "10 min of 0 min · Custom focus"},
    };
    for (const auto& c : cases) {
        // Each case starts from a sound session and replaces only the three fields that the text
        // depends on.
        auto s = session(local(3, 1, 9, 5), 25);
        s.actualDurationSeconds = c.actual;
        s.plannedDurationSeconds = c.planned;
        s.status = c.status;
        EXPECT_EQ(SessionExplorerView::sessionDurationText(s), c.text);
    }
}

TEST_F(HistoryDetail, RepeatingIsBlockedWhileASessionRunsABreakWaitsOrTheProjectIsGone) {
    auto archived = project("Old", "#777777", Date(2000));
    auto mine = session(local(3, 2, 9, 5), 25, writing.id, "Outline chapter two");
    // A session that had no project is blocked for the same reason as one whose project is gone:
    // there is no project to set up again.
    auto loose = session(local(3, 2, 8, 0), 25, std::nullopt, "Loose");
    auto gone = session(local(3, 2, 7, 0), 25, archived.id, "Gone");
    storeAll({mine, loose, gone}, {}, {writing, archived});
    launch();
    const char* projectReason = "This session's project is no longer available, so its setup cannot be repeated.";
    // Checked while nothing is running, so the project is the only thing that can block here.
    EXPECT_EQ(SessionExplorerView::repeatBlockReason(mine, c()), std::nullopt);
    EXPECT_EQ(SessionExplorerView::repeatBlockReason(loose, c()), projectReason);
    EXPECT_EQ(SessionExplorerView::repeatBlockReason(gone, c()), projectReason);

    d().tap(d().text("Loose"));
    EXPECT_TRUE(d().text(projectReason));
    EXPECT_FALSE(enabled("Repeat this focus"));
    EXPECT_FALSE(enabled("Copy the intention"));
    EXPECT_EQ(fact("Project"), "Unassigned");

    d().tap(d().text("Outline chapter two"));
    EXPECT_TRUE(enabled("Repeat this focus"));
    EXPECT_TRUE(enabled("Copy the intention"));
    // The pane stays on the same session, which could be repeated a moment ago; only the
    // controller's state changes. The reason and both controls must follow without another tap in
    // the list.
    c().startFocus();
    EXPECT_TRUE(d().text("Finish or cancel the current session before preparing another focus."));
    EXPECT_FALSE(enabled("Repeat this focus"));
    EXPECT_FALSE(enabled("Copy the intention"));
    // Finishing the focus leaves a break pending, so the button stays off and only the reason
    // changes.
    finishActiveSession();
    EXPECT_TRUE(d().text("Start or skip the pending break before preparing another focus."));
    EXPECT_FALSE(enabled("Repeat this focus"));
}

TEST_F(HistoryDetail, WithoutAnIntentionOnlyTheOptionIsOff) {
    // Stored without an intention: there is nothing to copy, which turns off the option but not
    // the repeat itself.
    storeAll({session(local(3, 2, 9, 5), 25, writing.id)}, {}, {writing});
    EXPECT_EQ(fact("Intention"), "None");
    EXPECT_FALSE(enabled("Copy the intention"));
    EXPECT_TRUE(enabled("Repeat this focus"));
    EXPECT_EQ(d().accessibilityElement("Copy the intention").hint, "Off by default so an old task is not reused accidentally.");
}

TEST_F(HistoryDetail, RepeatPreparesTheNextFocusAndSaysHow) {
    // 25.4 minutes are prepared as 25, since the timer setting is in whole minutes.
    storeAll({session(local(3, 2, 9, 5), 25.4, writing.id, "Outline chapter two")}, {}, {writing});
    d().tap(d().text("Repeat this focus"));
    EXPECT_TRUE(d().text("Next focus prepared: Writing · 25 min."));
    EXPECT_EQ(c().focusIntentionDraft().get(), "");  // the option is off
    EXPECT_EQ(c().selectedProject().id, writing.id);
    d().tap(d().text("View next focus"));
    // Counts how often the host was asked to show the next focus, so one press must give exactly
    // one call.
    EXPECT_EQ(nextFocusShown, 1);

    d().tap(d().text("Copy the intention"));
    d().tap(d().text("Repeat this focus"));
    EXPECT_EQ(c().focusIntentionDraft().get(), "Outline chapter two");
    EXPECT_EQ(elementStartingWith("Copy the intention").value, "on");  // the option stays as it was

    // From here on saving fails. The message of the last success must give way to the failure,
    // while the button to the next focus stays.
    writesFail = true;
    d().tap(d().text("Repeat this focus"));
    EXPECT_TRUE(d().text("The setup could not be saved. Your current setup was not changed."));
    EXPECT_TRUE(d().text("View next focus"));
}

// Between two rounds of a preset no session is active and no break is pending, so the button stays
// enabled. The refusal comes from the controller when the repeat is tried, and the pane shows it
// as the result.
TEST_F(HistoryDetail, APresetWaitingBetweenRoundsIsOnlyFoundOnPressing) {
    storeAll({session(local(3, 2, 9, 5), 25, writing.id, "Outline chapter two")}, {}, {writing});
    launch();
    c().selectTimerPreset(c().timerPresets().get()[0].id);
    c().startTimerPreset();
    finishActiveSession();  // the focus round
    finishActiveSession();  // its break: the next round waits
    // Confirms the state this test is about: the run goes on although no session is active.
    // Without it the press below would be checked in some other state.
    ASSERT_TRUE(c().activeTimerPresetRun().get());
    ASSERT_FALSE(c().activeSession().get());
    d().tap(d().text("Outline chapter two"));
    EXPECT_TRUE(enabled("Repeat this focus"));
    d().tap(d().text("Repeat this focus"));
    EXPECT_TRUE(d().text("Finish or cancel the current session first."));
}

TEST_F(HistoryDetail, TheResultSentences) {
    storeAll({}, {}, {writing});
    launch();
    // The sentence for a successful repeat is built from the controller's current project and
    // minutes, so a project has to be selected first.
    c().selectProject(writing.id, false, false);
    EXPECT_EQ(SessionExplorerView::preparationMessage(RepeatSetupResult::applied, c()),
              "Next focus prepared: Writing · " + std::to_string(c().settings().get().focusMinutes) + " min.");
    // The refusals after a press are worded more briefly than the reasons shown beside a disabled
    // button, so the two sets of texts have to be kept apart.
    EXPECT_EQ(SessionExplorerView::preparationMessage(RepeatSetupResult::sessionActive, c()), "Finish or cancel the current session first.");
    EXPECT_EQ(SessionExplorerView::preparationMessage(RepeatSetupResult::breakPending, c()), "Start or skip the pending break first.");
    EXPECT_EQ(SessionExplorerView::preparationMessage(RepeatSetupResult::projectUnavailable, c()), "The original project is no longer available.");
    EXPECT_EQ(SessionExplorerView::preparationMessage(RepeatSetupResult::saveFailed, c()),
              "The setup could not be saved. Your current setup was not changed.");
}

TEST_F(HistoryDetail, TheIntentionCanBeSelectedAndCopied) {
    storeAll({session(local(3, 2, 9, 5), 25, writing.id, "Outline chapter two")}, {}, {writing});
    // Found by its node type, because the same words also stand in the session list and an
    // ordinary text cannot be selected.
    auto intention = d().identifier("history.details").find([](const Node& n) { return dynamic_cast<const SelectableTextNode*>(&n) != nullptr; });
    ASSERT_TRUE(intention);
    Rect f = intention.frame();
    // Three clicks just inside the left edge select the whole line, so the copy holds the full
    // intention and not a single word.
    d().tap({f.x + 2, f.midY()}, 3);
    EXPECT_TRUE(d().key('c', platform::display::Modifier::control));
    EXPECT_EQ(d().clipboardText(), "Outline chapter two");
}

} // namespace
} // namespace orvane
