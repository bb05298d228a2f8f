// The integrations page and its cards over a coordinator with a scripted task source.

#include "TaskViewFixture.h"

#include "focusmode/RecordingShortcutRunner.h"
#include "focusmode/SystemFocusController.h"
#include "platform/ui/Presentation.h"
#include "platform/ui/Shape.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "ui/design/OrvanePalette.h"
#include "ui/tasks/TaskIntegrationViews.h"

namespace orvane::testing {
namespace {

using namespace platform::ui;
using Page = TaskIntegrationsSettingsView;

// Drives the integrations settings page over a coordinator with a scripted task source, and checks
// both the text on screen and the state behind it. A test first calls open() or connect(), which
// set up the coordinator in sync, and only then builds a page, because page() hands the view a raw
// pointer to it. Changes then go in through taps or straight into the coordinator, and the same
// driver is read again, which shows that a page already on screen follows them. settle() lets
// pending answers arrive before the result is read.
struct TaskIntegrationViewsTest : TaskViewFixture {
    FocusProject thesis = project("Thesis", "#AEBF92");
    int serviceStarts = 0;

    // Inbox and Home shown (Inbox linked to the thesis, Home to a project that is gone), Errands
    // hidden with 3 open tasks of its own.
    void connect(std::vector<ExternalTask> tasks = {}) {
        // An empty argument stands for this default pair, so a connected page without tasks cannot
        // be had from here; a test clears the cache through edit() instead.
        if (tasks.empty()) tasks = {due(openTask("inbox", "draft", "Draft intro"), at(3, 11), false), openTask("inbox", "outline", "Outline")};
        auto state = connectedState({"inbox", "home"}, tasks);
        state.projectLinks = {{"inbox", thesis.id}, {"home", UUID::random()}};
        open(state, {ExternalTaskList{"errands", "Errands", std::nullopt, 3}, taskList("home", "Home"), taskList("inbox", "Inbox")}, tasks);
        // The lists come in with a refresh; without it the page would have no list rows to show.
        refreshNow();
    }
    // The thesis is the one project the page knows, so a link to another id has no name to show.
    // The page must not outlive the coordinator it was built on.
    Page page(SystemFocusController* focus = nullptr) {
        Page p{sync.get(), {thesis}, focus};
        p.startTaskService = [this] { ++serviceStarts; };
        return p;
    }
    // The spacer takes the height the page leaves over, which keeps the page at the top at its own
    // height.
    std::unique_ptr<ViewDriver> showPage(Page p, Size size = {760, 1100}) {
        return show(VStack({View(p).padding(20), Spacer()}).background(Rectangle().fill(OrvanePalette::canvas())), size);
    }
    // Changes a copy and saves it whole, so the edit takes the coordinator's own save path. A
    // failed ASSERT leaves only this helper: the test is marked as failed but runs on.
    void edit(const std::function<void(TaskIntegrationState&)>& change) {
        auto state = sync->state();
        change(state);
        ASSERT_TRUE(sync->save(state));
    }
};

TEST_F(TaskIntegrationViewsTest, OneOfTheConnectCardTheDeniedCardAndTheConnectedSections) {
    open(TaskIntegrationState{});
    auto d = showPage(page());
    EXPECT_TRUE(has(*d, "Bring your Reminders into focus"));
    EXPECT_TRUE(has(*d, "Not connected"));
    EXPECT_FALSE(has(*d, "BEHAVIOUR"));

    d->tap(d->text("Connect Reminders"));
    settle();
    EXPECT_TRUE(sync->state().isConnected);
    EXPECT_TRUE(has(*d, "Lists and projects"));
    EXPECT_TRUE(has(*d, "Connected \u00B7 no list chosen"));   // connected, nothing shown yet
    EXPECT_TRUE(has(*d, "Choose at least one list. Until then the timer shows no task row."));

    // Access withdrawn while connected: the denied card stands in for both sections.
    sync->accessDenied.set(true);
    EXPECT_TRUE(has(*d, "ORVANE can\u2019t see your Reminders"));
    EXPECT_TRUE(has(*d, "Access turned off"));
    EXPECT_FALSE(has(*d, "Lists and projects"));
    // The flag above was set by hand; checking again asks the source, and its answer decides. A
    // refusal must keep the denied card, a grant must bring the sections back.
    source->grantsAccess = false;
    d->tap(d->text("Check again"));
    settle();
    EXPECT_TRUE(has(*d, "ORVANE can\u2019t see your Reminders"));
    source->grantsAccess = true;
    d->tap(d->text("Check again"));
    settle();
    EXPECT_TRUE(has(*d, "Lists and projects"));

    // Starting the task service checks again too.
    sync->accessDenied.set(true);
    EXPECT_TRUE(has(*d, "Make sure the desktop\u2019s task service, Evolution Data Server, is installed and running, then check again. "
                        "Your lists, project links and linked sessions are kept."));
    // The source still grants access from the step above, so the check that follows the start
    // succeeds. The callback itself only counts.
    d->tap(d->text("Start Task Service"));
    settle();
    EXPECT_EQ(serviceStarts, 1);
    EXPECT_TRUE(has(*d, "Lists and projects"));
}

TEST_F(TaskIntegrationViewsTest, WhileBusyOnlyStartingTheTaskServiceWorks) {
    open(TaskIntegrationState{});
    auto connectCard = showPage(page());
    // Set by hand with no operation behind it, so it stays on while the page changes from the
    // connect card to the denied card.
    sync->isBusy.set(true);
    EXPECT_FALSE(connectCard->text("Connect Reminders").isEnabled());
    sync->accessDenied.set(true);
    EXPECT_FALSE(connectCard->text("Check again").isEnabled());
    EXPECT_TRUE(connectCard->text("Start Task Service").isEnabled());
    connectCard->tap(connectCard->text("Start Task Service"));
    EXPECT_EQ(serviceStarts, 1);
}

TEST_F(TaskIntegrationViewsTest, CountTexts) {
    // With the clock on the 12th, Inbox holds one overdue task (A), two due today (B and C) and
    // one without a date; Home holds one due today and one without a date.
    connect({due(openTask("inbox", "a", "A"), at(3, 11), false), due(openTask("inbox", "b", "B"), at(3, 12), false),
             due(openTask("inbox", "c", "C"), at(3, 12), false), openTask("inbox", "d", "D"), due(openTask("home", "e", "E"), at(3, 12), false),
             openTask("home", "f", "F")});
    auto lists = sync->lists.get();
    // The first list is Errands, the hidden one. The local copy is kept, as its count changes
    // again below.
    lists[0].openCount = 3;   // as the task application counts it
    sync->lists.set(lists);
    EXPECT_EQ(RemindersListsCard::countText(*sync, "inbox"), "4 open \u00B7 1 overdue");   // overdue wins over today
    EXPECT_EQ(RemindersListsCard::countText(*sync, "home"), "2 open \u00B7 1 today");
    EXPECT_EQ(RemindersListsCard::countText(*sync, "errands"), "3 open");   // hidden: the list's own count
    // A shown list is counted from the cache, so erasing its cached tasks is enough to turn "2
    // open" into "Empty".
    edit([](TaskIntegrationState& s) {
        std::erase_if(s.cache, [](const ExternalTask& t) { return t.reference.listID == "home"; });
    });
    EXPECT_EQ(RemindersListsCard::countText(*sync, "home"), "Empty");
    lists[0].openCount = 0;
    sync->lists.set(lists);
    EXPECT_EQ(RemindersListsCard::countText(*sync, "errands"), "Empty");
}

TEST_F(TaskIntegrationViewsTest, TheCountsFollowMidnightAsAFreshPageShowsThem) {
    connect({due(openTask("home", "e", "E"), at(3, 13, 9), true), openTask("home", "f", "F"), openTask("inbox", "outline", "Outline")});
    auto d = showPage(page());
    // Builds a second page at the moment of the call. Comparing all its texts with the old page's
    // finds any part that missed the change of day.
    auto fresh = [this] { return showPage(page())->shownTexts(); };
    EXPECT_TRUE(has(*d, "2 open"));
    // Lands at 00:02 on the 13th. The task due at 09:00 that day was neither overdue nor due today
    // before; now it is due today and not yet overdue.
    loop.advance(at(3, 13, 0, 2) - loop.fakeClock().now());  // nothing else changed
    EXPECT_TRUE(has(*d, "2 open \u00B7 1 today"));
    EXPECT_EQ(d->shownTexts(), fresh());
}

TEST_F(TaskIntegrationViewsTest, ProjectsAndShowSwitches) {
    connect();
    auto d = showPage(page());
    EXPECT_TRUE(has(*d, "Only open tasks from shown lists appear at the timer. Link a list to a project and its tasks are offered "
                        "first when you pick that project. 2 of 3 shown."));
    EXPECT_TRUE(hasElement(*d, "Project for Inbox: Thesis"));
    EXPECT_TRUE(hasElement(*d, "Project for Home: No project"));   // its project is gone
    EXPECT_TRUE(sync->linkedProject("home"));                       // and the link stays

    // The switch is found by its accessibility label and tapped in the middle of its frame.
    auto errands = d->accessibilityElement("Show Errands at the timer").frame;
    d->tap(Point{errands.midX(), errands.midY()});
    settle();
    EXPECT_TRUE(sync->state().listIDs.contains("errands"));
    EXPECT_TRUE(has(*d, "Only open tasks from shown lists appear at the timer. Link a list to a project and its tasks are offered "
                        "first when you pick that project. 3 of 3 shown."));
}

TEST_F(TaskIntegrationViewsTest, OverviewStatus) {
    connect({openTask("inbox", "draft", "Draft intro")});
    EXPECT_EQ(Page::remindersStatus(*sync), "Connected \u00B7 1 open task");
    edit([](TaskIntegrationState& s) { s.cache.clear(); });
    EXPECT_EQ(Page::remindersStatus(*sync), "Connected \u00B7 0 open tasks");
    // An empty cache does not make the tasks unusable: being connected with lists shown is enough.
    EXPECT_TRUE(sync->isUsable());

    // Declared before the driver, so it is destroyed after the page that points to it.
    SystemFocusController focus(nullptr, nullptr, nullptr, 2, &loop);
    auto d = showPage(page(&focus));
    EXPECT_TRUE(has(*d, "Off"));
    SystemFocusSettings on = focus.settings().get();
    on.isEnabled = true;
    focus.updateSettings(on);
    EXPECT_TRUE(has(*d, "On during sessions"));

    // A desktop that offers the program's shortcut no way to switch: the card says so, unlit,
    // until the user's own shortcuts do the switching.
    auto log = std::make_shared<ShortcutRunnerLog>(loop);
    log->doNotDisturbAvailable = false;
    SystemFocusController nowhere(std::make_unique<RecordingShortcutRunner>(log), nullptr, nullptr, 2, &loop);
    nowhere.updateSettings(on);
    // Nothing has asked the desktop yet, so the status still goes by the setting alone.
    EXPECT_EQ(Page::doNotDisturbStatus(&nowhere), "On during sessions");
    auto e = showPage(page(&nowhere));
    // The answer arrives on the loop, and the page is updated after that; reading the texts
    // earlier could still find the old status.
    nowhere.checkDoNotDisturb();
    loop.runUntilIdle();
    e->update();
    EXPECT_TRUE(has(*e, "Not available on this desktop"));
    EXPECT_FALSE(has(*e, "On during sessions"));
    EXPECT_EQ(Page::doNotDisturbStatus(&nowhere), "Not available on this desktop");
    // The runner would still report Do Not Disturb as unavailable; the change of source alone
    // brings the status back.
    nowhere.updateSettings({true, SystemFocusSettings::Source::custom, "Mine On", "Mine Off"});
    EXPECT_EQ(Page::doNotDisturbStatus(&nowhere), "On during sessions");
}

TEST_F(TaskIntegrationViewsTest, APreferenceThatDidNotChangeSavesNothing) {
    connect();
    auto d = showPage(page());
    // With writes failing, an attempt to save would leave an error message, so its absence after
    // the first tap proves that nothing was saved.
    writesFail = true;
    d->tap(d->text("Due date"));   // already chosen
    EXPECT_FALSE(sync->errorMessage.get());
    d->tap(d->text("List order"));
    EXPECT_EQ(sync->errorMessage.get(), "ORVANE could not save task settings. Please try again.");
    // A failed save leaves the order in memory as it was, so the page does not show a choice that
    // was not kept.
    EXPECT_EQ(sync->state().preferences.order, TaskIntegrationPreferences::Order::dueDate);
    EXPECT_TRUE(has(*d, "ORVANE could not save task settings. Please try again."));
    writesFail = false;
    d->tap(d->text("List order"));
    EXPECT_EQ(stored().preferences.order, TaskIntegrationPreferences::Order::list);
    EXPECT_TRUE(has(*d, "Grouped by list, in the order above."));
}

TEST_F(TaskIntegrationViewsTest, DisconnectAsksFirst) {
    connect();
    auto d = showPage(page());
    d->tap(d->text("Disconnect\u2026"));
    EXPECT_TRUE(has(*d, "Disconnect Reminders?"));
    d->tap(d->text("Cancel"));
    EXPECT_TRUE(sync->state().isConnected);
    // The ellipsis tells the button that asks from the one that confirms, so the two taps need
    // different texts.
    d->tap(d->text("Disconnect\u2026"));
    d->tap(d->text("Disconnect"));
    EXPECT_FALSE(sync->state().isConnected);
    EXPECT_TRUE(has(*d, "Bring your Reminders into focus"));
}

TEST_F(TaskIntegrationViewsTest, Looks) {
    open(TaskIntegrationState{});
    auto notConnected = showPage(page(), {760, 560});
    snapshotInBothThemes(*notConnected, "integrations-not-connected");
    sync->accessDenied.set(true);
    snapshotInBothThemes(*notConnected, "integrations-access-denied");
    // connect() sets up a new coordinator, so the driver that draws the old one has to go first.
    notConnected.reset();
    connect();
    auto connected = showPage(page(), {760, 1040});
    snapshotInBothThemes(*connected, "integrations-connected");
}

} // namespace
} // namespace orvane::testing
