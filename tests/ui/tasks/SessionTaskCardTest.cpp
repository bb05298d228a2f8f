// The task card of a session, over a coordinator with a scripted task source.

#include "TaskViewFixture.h"

#include "platform/ui/Shape.h"
#include "platform/ui/Stack.h"
#include "platform/ui/ViewDriver.h"
#include "support/SnapshotSupport.h"
#include "ui/design/OrvanePalette.h"
#include "ui/tasks/SessionTaskCard.h"

#include <memory>

namespace orvane::testing {
namespace {

using namespace platform::ui;
using Card = SessionTaskCard;
using Kind = Card::Status::Kind;

// Puts a session's card in its running, completion and history contexts and follows the link from
// session to task, through the cached task, to what the card draws and offers. connect() comes
// first in a test, since it opens the coordinator and links the session to the draft. Tests then
// change the coordinator's state, often under a card already on screen, and expect it to redraw.
// Taps come back on three routes: writes to the task source, answered prompts in the coordinator,
// and choices that the card's callback collects in picked. Writes and lookups are checked after
// settle().
struct SessionTaskCardTest : TaskViewFixture {
    const UUID session = UUID::random();
    ExternalTask draft = due(openTask("inbox", "draft", "Draft intro"), at(3, 14), false);
    ExternalTask outline = openTask("inbox", "outline", "Outline chapter");
    ExternalTask plants = openTask("home", "plants", "Water plants");
    std::vector<std::string> picked;

    // Connected with Inbox and Home shown and loaded; the session was about the draft.
    void connect(std::vector<ExternalTask> cached = {}) {
        // An empty argument stands for the three usual tasks, so a test cannot ask for an empty
        // cache this way.
        if (cached.empty()) cached = {draft, outline, plants};
        open(connectedState({"inbox", "home"}, cached), {taskList("home", "Home"), taskList("inbox", "Inbox")}, cached);
        // No refresh is run here, so the loaded lists are set by hand. The card takes list titles
        // such as "Inbox" from them.
        sync->lists.set({taskList("home", "Home"), taskList("inbox", "Inbox")});
        link(session, draft.reference);
    }
    void link(const UUID& id, const ExternalTaskReference& reference) {
        // Assigning by key replaces an earlier link, which is how a test gives the same session
        // another task.
        sync->sessionTasks.modify([&](auto& links) { links[id] = reference; });
    }
    Card card(Card::Context context, bool selects = true, std::vector<FocusSession> history = {}) {
        Card c{sync.get(), session, context, Card::Tone::onLight};
        // Without selects the callback stays unset, which stands for a surface that has no way to
        // choose a task. The recorder only notes the ID and does not select anything in the
        // coordinator.
        if (selects) c.onSelectTask = [this](const ExternalTaskReference& r) { picked.push_back(r.taskID); };
        c.history = std::move(history);
        return c;
    }
    // This overload hides the fixture's show(), hence the qualified call. The spacer takes the
    // height the card leaves over.
    std::unique_ptr<ViewDriver> show(const Card& c, Size size = {420, 400}) { return TaskViewFixture::show(VStack({View(c), Spacer()}), size); }
    // Changes a task in the task source and in the cache alike, as a refresh would bring it.
    void change(const ExternalTask& task, const std::function<void(ExternalTask&)>& edit) {
        // The result of find() is dereferenced unchecked, so the task must already be in the
        // source.
        edit(*source->find(task.id()));
        auto state = sync->state();
        for (auto& cached : state.cache)
            if (cached.id() == task.id()) edit(cached);
        // The loop edits a copy of the state. Only this set() puts the edited cache into the
        // coordinator, where an open card can see it.
        sync->state.set(state);
    }
    FocusSession focus(double seconds, SessionKind kind = SessionKind::focus, SessionStatus status = SessionStatus::completed) {
        FocusSession s;
        s.id = UUID::random();
        s.kind = kind;
        s.status = status;
        s.actualDurationSeconds = seconds;
        return s;
    }
};

TEST_F(SessionTaskCardTest, StatusRulesInTheirOrder) {
    connect();
    // Its list is shown but the task is not in the cache, which is the case for "missing".
    const ExternalTaskReference uncached = openTask("home", "gone").reference;
    EXPECT_EQ(Card::status(*sync, draft.reference), (Card::Status{Kind::open, draft}));
    EXPECT_EQ(Card::status(*sync, uncached).kind, Kind::missing);

    change(draft, [](ExternalTask& t) { t.isCompleted = true; });
    EXPECT_EQ(Card::status(*sync, draft.reference).kind, Kind::completed);
    // Copied after the draft was completed, so the states set from it below still hold the
    // completed task. A result of listHidden therefore shows that the list is checked before
    // completion.
    auto changed = sync->state();

    // A removed list hides the task even though it is still cached.
    changed.listIDs = {"home"};
    sync->state.set(changed);
    EXPECT_EQ(Card::status(*sync, draft.reference).kind, Kind::listHidden);

    // Access refused while still connected comes before all of them.
    sync->accessDenied.set(true);
    EXPECT_EQ(Card::status(*sync, draft.reference).kind, Kind::disconnected);
    EXPECT_EQ(Card::status(*sync, uncached).kind, Kind::disconnected);
    // Access is given back first, so that the last check rests on isConnected alone.
    sync->accessDenied.set(false);
    changed.isConnected = false;
    sync->state.set(changed);
    EXPECT_EQ(Card::status(*sync, draft.reference).kind, Kind::disconnected);
}

TEST_F(SessionTaskCardTest, ASessionWithoutATaskShowsAndReadsNothing) {
    connect();
    Card other = card(Card::Context::running);
    other.sessionID = UUID::random();
    auto d = show(other);
    EXPECT_TRUE(d->root().frame().height == 400);   // only the spacer
    EXPECT_TRUE(d->texts("Draft intro").empty());
    // Without a linked task there is nothing to look up, so merely showing the card must not reach
    // the task source.
    EXPECT_TRUE(source->lookups.empty());
}

TEST_F(SessionTaskCardTest, TheRunningContextHasTheEyebrowAndTheHints) {
    connect();
    // This driver stays open until the end of the test, where the draft changes under it, so the
    // last checks are about a redraw.
    auto running = show(card(Card::Context::running));
    EXPECT_TRUE(has(*running, "WORKING ON"));
    EXPECT_TRUE(has(*running, "Tick the circle when the task is done. It never stops the timer."));
    EXPECT_EQ(running->text("Draft intro").font().size, 16);

    for (auto context : {Card::Context::completion, Card::Context::history}) {
        auto d = show(card(context));
        EXPECT_FALSE(has(*d, "WORKING ON"));
        EXPECT_FALSE(has(*d, "Tick the circle when the task is done. It never stops the timer."));
    }

    // A task that cannot be ticked off here has no hint and a disabled circle.
    change(draft, [](ExternalTask& t) { t.canComplete = false; });
    EXPECT_FALSE(has(*running, "Tick the circle when the task is done. It never stops the timer."));
    EXPECT_FALSE(running->label("Mark Draft intro complete").isEnabled());
}

TEST_F(SessionTaskCardTest, ACompletedTaskOffersReopenOutsideTheCompletionContext) {
    connect();
    change(draft, [](ExternalTask& t) {
        t.isCompleted = true;
        t.canReopen = true;
    });
    for (auto [context, reopens] : {std::pair{Card::Context::running, true}, std::pair{Card::Context::history, true},
                                    std::pair{Card::Context::completion, false}}) {
        auto d = show(card(context));
        // The completion context leaves out the "Reopen" button but keeps the circle, which is
        // checked below.
        EXPECT_EQ(has(*d, "Reopen"), reopens);
        EXPECT_TRUE(has(*d, "Inbox · Completed in Reminders"));
        // The circle reopens in every context.
        EXPECT_TRUE(d->label("Reopen Draft intro").isEnabled());
    }
    auto running = show(card(Card::Context::running));
    EXPECT_TRUE(has(*running, "Done. Your focus keeps running until the timer ends."));
    running->tap(running->text("Reopen"));
    settle();
    // The second value is the wanted completion, so false means that the task was reopened.
    EXPECT_EQ(source->writes, (std::vector<std::pair<std::string, bool>>{{draft.id(), false}}));
}

TEST_F(SessionTaskCardTest, TheQuestionShowsUntilNotYetAndNotYetChoosesTheTaskOnlyWhenNoneIsChosen) {
    connect();
    auto d = show(card(Card::Context::completion));
    EXPECT_TRUE(has(*d, "Did you finish Draft intro?"));
    EXPECT_FALSE(has(*d, "Still open · stays selected for your next focus"));
    // A counter that "Not yet" has to raise. The count so far is kept because connect() may
    // already have raised it.
    const int before = changes;
    d->tap(d->text("Not yet"));
    EXPECT_TRUE(sync->answeredCompletionPrompts().contains(session));
    EXPECT_GT(changes, before);
    // No task was chosen for the next focus, so "Not yet" passes the session's own task to the
    // callback.
    EXPECT_EQ(picked, (std::vector<std::string>{"draft"}));
    EXPECT_FALSE(has(*d, "Did you finish Draft intro?"));
    EXPECT_TRUE(has(*d, "Still open · stays selected for your next focus"));

    // With a task already chosen for the next focus, "Not yet" leaves it.
    const UUID second = UUID::random();
    // A second session is needed because the prompt of the first is already answered and would not
    // be asked again.
    link(second, draft.reference);
    sync->selectTask(plants.reference);
    // Drops the "draft" noted by the first tap, which would otherwise hide whether the second tap
    // chose anything.
    picked.clear();
    Card again = card(Card::Context::completion);
    again.sessionID = second;
    auto e = show(again);
    e->tap(e->text("Not yet"));
    EXPECT_TRUE(picked.empty());
}

TEST_F(SessionTaskCardTest, MarkCompleteAnswersAndTicksTheTaskOff) {
    connect();
    auto d = show(card(Card::Context::completion));
    d->tap(d->text("Mark complete"));
    // Checked before settle(): the answer is recorded with the tap and does not wait for the write
    // to the task source.
    EXPECT_TRUE(sync->answeredCompletionPrompts().contains(session));
    settle();
    EXPECT_EQ(source->writes, (std::vector<std::pair<std::string, bool>>{{draft.id(), true}}));
    EXPECT_TRUE(has(*d, "Inbox · Completed in Reminders"));
    EXPECT_FALSE(has(*d, "Did you finish Draft intro?"));
}

TEST_F(SessionTaskCardTest, TheSummaryCountsCompletedFocusOnThisTask) {
    connect();
    ExternalTask undated = openTask("inbox", "undated", "Undated");
    // The task goes into the source and the cache alike, so a lookup when the card appears finds
    // the same task that the summary reads.
    source->allTasks.push_back(undated);
    auto state = sync->state();
    state.cache.push_back(undated);
    sync->state.set(state);
    link(session, undated.reference);
    // With neither a due date nor any history, the list title stands alone, without a separator.
    EXPECT_EQ(card(Card::Context::completion).summary(undated.reference), "Inbox");

    FocusSession short1 = focus(90);
    link(short1.id, undated.reference);
    // 90 seconds are 1.5 minutes and come out as 2, so the total is not simply cut down to whole
    // minutes.
    EXPECT_EQ(card(Card::Context::completion, true, {short1}).summary(undated.reference), "Inbox · 1 session, 2 min in total");

    // Another occurrence of the same task counts; breaks, unfinished sessions and other tasks do not.
    FocusSession a = focus(25 * 60), b = focus(25 * 60), brk = focus(300, SessionKind::shortBreak),
                 cancelled = focus(600, SessionKind::focus, SessionStatus::cancelled), elsewhere = focus(600);
    ExternalTaskReference occurrence = undated.reference;
    // The reference now differs from the undated one in this field alone, so matching whole
    // references would miss session b.
    occurrence.occurrence = "20250312";
    link(a.id, undated.reference);
    link(b.id, occurrence);
    link(brk.id, undated.reference);
    link(cancelled.id, undated.reference);
    link(elsewhere.id, outline.reference);
    // a and b give 2 sessions and 25 + 25 = 50 minutes. Counting all five would give 75 minutes.
    EXPECT_EQ(card(Card::Context::completion, true, {a, b, brk, cancelled, elsewhere}).summary(undated.reference),
              "Inbox · 2 sessions, 50 min in total");

    // With a due date the due text comes second.
    EXPECT_EQ(card(Card::Context::completion).summary(draft.reference), "Inbox · Fri, Mar 14");
    auto d = show(card(Card::Context::completion, true, {short1}));
    EXPECT_TRUE(has(*d, "Inbox · 1 session, 2 min in total"));
}

TEST_F(SessionTaskCardTest, ThePendingLineIsThisTasksAndAnotherTasksChangeLocksTheControls) {
    connect();
    auto state = sync->state();
    // The flag true means that completing the draft is what is still waiting, and it is the value
    // that Retry writes below.
    state.pending = PendingTaskAction{draft.reference, true, at(3, 12, 13)};
    sync->save(state);
    auto d = show(card(Card::Context::completion));
    EXPECT_TRUE(has(*d, "Change pending"));
    EXPECT_TRUE(d->text("Retry").isEnabled());
    // While the coordinator is busy Retry is disabled, so a second attempt cannot be started from
    // the card.
    sync->isBusy.set(true);
    EXPECT_FALSE(d->text("Retry").isEnabled());
    sync->isBusy.set(false);
    d->tap(d->text("Retry"));
    settle();
    EXPECT_EQ(source->writes, (std::vector<std::pair<std::string, bool>>{{draft.id(), true}}));

    // Pending for another task: no line here, and this card's controls wait.
    state = sync->state();
    state.pending = PendingTaskAction{plants.reference, true, at(3, 12, 13)};
    // Retry has completed the draft, so the cache is put back to the open tasks. The fixture's own
    // copies are still open, because edits and writes work on other copies.
    state.cache = {draft, outline, plants};
    sync->save(state);
    const UUID next = UUID::random();
    // Outline is neither the pending task nor the draft, so whatever is locked on its card comes
    // from the change to plants.
    link(next, outline.reference);
    Card other = card(Card::Context::completion);
    other.sessionID = next;
    auto e = show(other);
    EXPECT_FALSE(has(*e, "Change pending"));
    EXPECT_FALSE(e->text("Mark complete").isEnabled());
    Card running = card(Card::Context::running);
    running.sessionID = next;
    auto f = show(running);
    EXPECT_FALSE(f->label("Mark Outline chapter complete").isEnabled());
}

TEST_F(SessionTaskCardTest, TheErrorLineShowsWhateverTheCoordinatorSays) {
    connect();
    auto d = show(card(Card::Context::history));
    // Set after the card is on screen, so the card has to pick up the message without being built
    // again.
    sync->errorMessage.set("ORVANE could not save task settings. Please try again.");
    EXPECT_TRUE(has(*d, "ORVANE could not save task settings. Please try again."));
}

TEST_F(SessionTaskCardTest, TheNextTaskOffer) {
    connect();
    // Not in the history, not without a way to choose, not after a focus while the task is open.
    EXPECT_FALSE(has(*show(card(Card::Context::history)), "Outline chapter"));
    // The false leaves onSelectTask unset, and without it the running card makes no offer either.
    EXPECT_FALSE(has(*show(card(Card::Context::running, false)), "Outline chapter"));
    EXPECT_FALSE(has(*show(card(Card::Context::completion)), "Outline chapter"));

    auto running = show(card(Card::Context::running));
    // With the draft as the session's task, Outline is the other open task in Inbox. Plants is in
    // Home and is not the one offered.
    EXPECT_TRUE(has(*running, "NEXT IN INBOX"));
    EXPECT_TRUE(has(*running, "Switching applies from the next round; this session keeps its task."));
    running->tap(running->label("Use Outline chapter for the next focus"));
    EXPECT_EQ(picked, (std::vector<std::string>{"outline"}));
    // The callback only noted the choice. The test selects the task itself, as the owner of the
    // card would, and the open card then shows it as selected.
    sync->selectTask(outline.reference);
    EXPECT_TRUE(has(*running, "Selected"));

    // Once the draft is completed the completion card makes its offer, which it withheld above
    // while the task was open.
    change(draft, [](ExternalTask& t) { t.isCompleted = true; });
    auto completion = show(card(Card::Context::completion));
    EXPECT_TRUE(has(*completion, "FOR THE NEXT FOCUS"));
    EXPECT_TRUE(has(*completion, "Nothing is linked until you choose Use."));

    // Switched off in the preferences: no offer anywhere.
    auto off = sync->state();
    off.preferences.offersNextTask = false;
    // The completion card is still on screen, so its offer has to disappear when the preference
    // changes.
    sync->state.set(off);
    EXPECT_FALSE(has(*completion, "FOR THE NEXT FOCUS"));
}

TEST_F(SessionTaskCardTest, OneReadPerAppearanceAndPerTask) {
    connect();
    // Shared, because the driver holds its own copy of Host. A plain bool changed here would not
    // reach that copy.
    auto shows = std::make_shared<bool>(true);
    struct Host {
        std::shared_ptr<bool> shows;
        Card card;
        View body() const { return VStack({*shows ? View(card) : View(), Spacer()}); }
    };
    ViewDriver d(Host{shows, card(Card::Context::history)}, {420, 300}, Environment{}.withRunLoop(loop));
    d.update();
    settle();
    // History makes no changes by itself, so the one lookup comes from the card's appearance.
    EXPECT_EQ(source->lookups, (std::vector<std::string>{draft.id()}));
    // Rebuilds alone read nothing.
    sync->errorMessage.set("x");
    d.update();
    settle();
    EXPECT_EQ(source->lookups.size(), 1u);
    // Another task for the session: read once more.
    link(session, outline.reference);
    // The card stays in place and only the task behind its session changes. That alone must cause
    // a lookup, now of Outline.
    d.update();
    settle();
    EXPECT_EQ(source->lookups, (std::vector<std::string>{draft.id(), outline.id()}));
    // Gone and back: read again.
    *shows = false;
    // The flag is a plain bool that the view graph does not observe, so the graph has to be told
    // to run body() again.
    d.graph().invalidate();
    // This update has to come before the flag is set back. Otherwise the card would never leave
    // the tree, and its return would not count as a new appearance.
    d.update();
    *shows = true;
    d.graph().invalidate();
    d.update();
    settle();
    // The third lookup is for Outline again, the task linked when the card came back.
    EXPECT_EQ(source->lookups.size(), 3u);
}

TEST_F(SessionTaskCardTest, MissingAndHiddenTasksSayWhy) {
    connect();
    // The reference points to a task that is neither cached nor in the source, so the card has the
    // names in the reference to go by.
    link(session, openTask("inbox", "gone", "Old task").reference);
    auto running = show(card(Card::Context::running));
    EXPECT_TRUE(has(*running, "No longer in Reminders. Your focus keeps running and History keeps the name."));
    // A missing task offers no button to open it, unlike the disconnected case at the end, where
    // the button is there.
    EXPECT_FALSE(hasElement(*running, "Open in Reminders"));
    auto history = show(card(Card::Context::history));
    EXPECT_TRUE(has(*history, "No longer in Reminders. History keeps the name."));

    link(session, draft.reference);
    auto hidden = sync->state();
    hidden.listIDs = {"home"};
    sync->state.set(hidden);
    // The history card from above is still open and has followed both the new link and the hidden
    // list.
    EXPECT_TRUE(has(*history, "Inbox is no longer shown at the timer. This session keeps the task."));
    hidden.isConnected = false;
    sync->state.set(hidden);
    // Inbox is still hidden here, so this also shows that being disconnected comes before a hidden
    // list. The line has the lower-case "inbox", not the loaded title "Inbox".
    EXPECT_TRUE(has(*history, "Reminders · inbox"));
    history->tap(history->label("Open in Reminders"));
    EXPECT_EQ(source->applicationLaunches, 1);
}

// The card's looks, in both appearances.
struct SessionTaskCardLooks : SessionTaskCardTest {
    // Has a driver of its own because padding and background go around the card. settle() finishes
    // the lookup made on appearance before the first picture, so both appearances show the same
    // content.
    void shoot(const std::string& name, Card c, Color background) {
        ViewDriver d(VStack({View(c).padding(16), Spacer()}).background(background), {420, 360}, Environment{}.withRunLoop(loop));
        d.update();
        settle();
        for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
            d.setColorScheme(scheme);
            snapshot(d, name + (scheme == ColorScheme::dark ? "-dark" : "-light"));
        }
    }
};

TEST_F(SessionTaskCardLooks, RunningOnDarkQuestionHistoryAndMissing) {
    // Keeps the ID of outline, so it takes that task's place as the next one offered in Inbox, now
    // with a priority and a due date to draw.
    ExternalTask urgent = outline;
    urgent.priority = 1;
    urgent.dueDate = at(3, 11);
    urgent.dueHasTime = false;
    connect({draft, urgent, plants});
    Card running = card(Card::Context::running);
    // The tone is set by the caller and not worked out from the background, so it has to be paired
    // with the dark colour passed below.
    running.tone = Card::Tone::onDark;
    shoot("session-task-card-running", running, OrvanePalette::fixedForest());
    shoot("session-task-card-question", card(Card::Context::completion), OrvanePalette::surface());
    // Comes after the question is shot, since the card asks only about an open task. canReopen
    // brings "Reopen" into the history picture.
    change(draft, [](ExternalTask& t) {
        t.isCompleted = true;
        t.canReopen = true;
    });
    shoot("session-task-card-history", card(Card::Context::history), OrvanePalette::surface());
    // The new link goes to a task that is not cached, which turns the same history card into the
    // missing one.
    link(session, openTask("inbox", "gone", "Call the printer").reference);
    shoot("session-task-card-missing", card(Card::Context::history), OrvanePalette::surface());
}

} // namespace
} // namespace orvane::testing
