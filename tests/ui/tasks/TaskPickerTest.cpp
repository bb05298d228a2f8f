// The task picker: its rules over the coordinator, and the view with keys, pointer and looks.

#include "TaskViewFixture.h"

#include "platform/ui/Shape.h"
#include "platform/ui/Stack.h"
#include "platform/ui/detail/Interaction.h"
#include "platform/ui/nodes/TextFieldNode.h"
#include "ui/design/OrvanePalette.h"
#include "ui/tasks/TaskPickerView.h"

namespace orvane::testing {
namespace {

using namespace platform::ui;
namespace keys = platform::display::keys;
using Picker = TaskPickerView;
using Scope = Picker::Scope;

// Checks the task picker in two layers. The first tests call the picker's rules directly with a
// ViewState made by hand, which holds the search, the chosen scope and the highlight, so nothing
// has to be drawn; the later ones reach the same rules through keys, clicks and hover in a driver.
// The sample behind them has three lists and four open tasks that are overdue, due today or later.
// The callbacks just record, so picks and closes tell what the picker asked for. connect() has to
// come before picker(), which takes a raw pointer to the coordinator.
struct TaskPickerTest : TaskViewFixture {
    FocusProject thesis = project("Thesis", "#AEBF92");
    std::vector<std::optional<std::string>> picks;   // task ids, none for "without a task"
    int closes = 0;

    ExternalTask draft = due(openTask("inbox", "draft", "Draft intro"), at(3, 11), false);        // overdue
    ExternalTask cafe = due(openTask("inbox", "cafe", "Call Café Nord"), at(3, 12), false);       // today
    ExternalTask plants = due(openTask("home", "plants", "Water plants"), at(3, 12, 9), true);     // overdue, earlier today
    ExternalTask post = openTask("errands", "post", "Post letter");                               // later
    // Errands has no colour and Inbox has one, so a test can tell the grey fallback from a list's
    // own colour.
    std::vector<ExternalTaskList> lists{ExternalTaskList{"errands", "Errands", std::nullopt, 0}, taskList("home", "Home"),
                                        ExternalTaskList{"inbox", "Inbox", "#D67E6F", 0}};

    // Inbox, Home and Errands shown and loaded; Inbox linked to the thesis project.
    void connect(std::vector<ExternalTask> tasks = {}, std::set<std::string> shown = {"inbox", "home", "errands"}) {
        // Empty stands for the four samples; a test that wants nothing open passes a completed
        // task instead.
        if (tasks.empty()) tasks = {draft, cafe, plants, post};
        auto state = connectedState(shown, tasks);
        state.projectLinks = {{"inbox", thesis.id}};
        open(state, lists, tasks);
        refreshNow();
    }
    Picker picker(std::optional<FocusProject> project = std::nullopt, Picker::Presentation presentation = Picker::Presentation::popover) {
        Picker p{sync.get(), std::move(project), presentation};
        // Records the task id without its list, so sample ids must differ between lists for picks
        // to tell the tasks apart.
        p.onPick = [this](const std::optional<ExternalTaskReference>& r) { picks.push_back(r ? std::optional(r->taskID) : std::nullopt); };
        p.onClose = [this] { ++closes; };
        return p;
    }
    void setOrder(TaskIntegrationPreferences::Order order) {
        auto state = sync->state();
        state.preferences.order = order;
        sync->save(state);
    }
    // Replaces the whole set, so a list left out of the argument becomes hidden.
    void setShown(std::set<std::string> shown) {
        auto state = sync->state();
        state.listIDs = std::move(shown);
        sync->save(state);
    }
    static std::vector<std::string> ids(const std::vector<ExternalTask>& tasks) { return taskIDs(tasks); }
    static std::vector<std::string> titles(const std::vector<Picker::Group>& groups) {
        std::vector<std::string> out;
        for (const auto& g : groups) out.push_back(g.title);
        return out;
    }
};

TEST_F(TaskPickerTest, TheDefaultScopeFollowsTheProjectsShownLinkedLists) {
    connect();
    // No scope chosen yet, so effectiveScope() has to work out the default: the project if one of
    // its linked lists is shown, otherwise all lists.
    Picker::ViewState none;
    EXPECT_EQ(picker(thesis).effectiveScope(none), Scope::project());
    EXPECT_EQ(ids(picker(thesis).scopedTasks(none)), (std::vector<std::string>{"draft", "cafe"}));
    EXPECT_EQ(picker(thesis).scopeTitle(none), "Thesis");
    EXPECT_EQ(picker().effectiveScope(none), Scope::all());
    // Its only linked list hidden: all lists, and no project chip.
    setShown({"home", "errands"});
    EXPECT_EQ(picker(thesis).effectiveScope(none), Scope::all());
    auto chips = picker(thesis).scopeChips(none);
    EXPECT_EQ(chips.front().title, "All lists");
    EXPECT_TRUE(chips.front().isSelected);
}

TEST_F(TaskPickerTest, AListScopeFallsBackWhileItsListIsHiddenAndComesBack) {
    connect();
    Picker::ViewState state;
    Picker::selectScope(state, Scope::list("home"));
    EXPECT_EQ(picker().effectiveScope(state), Scope::list("home"));
    EXPECT_EQ(picker().scopeTitle(state), "Home");
    setShown({"inbox", "errands"});
    // The fallback is worked out at each call and not written into the state. The choice of Home
    // therefore survives and counts again once the list is shown.
    EXPECT_EQ(picker().effectiveScope(state), Scope::all());
    setShown({"inbox", "home", "errands"});
    EXPECT_EQ(picker().effectiveScope(state), Scope::list("home"));
}

TEST_F(TaskPickerTest, ChipsProjectAllAndOnePerListOnlyWithTwoListsShown) {
    connect();
    auto chips = picker(thesis).scopeChips({});
    // The project, all lists, then one chip for each of the three shown lists.
    ASSERT_EQ(chips.size(), 5u);
    EXPECT_EQ(chips[0].scope, Scope::project());
    EXPECT_TRUE(chips[0].isSelected);
    EXPECT_EQ(chips[2].title, "Errands");
    EXPECT_EQ(chips[2].colorHex, "#8E8E93");
    // The last chip is Inbox, with Draft intro and Call Café Nord open.
    EXPECT_EQ(chips[4].openCount, 2);
    setShown({"inbox"});
    chips = picker(thesis).scopeChips({});
    // With a single list shown, its own chip would offer the same tasks as "All lists", so it is
    // left out.
    ASSERT_EQ(chips.size(), 2u);
    EXPECT_EQ(chips[1].scope, Scope::all());
}

TEST_F(TaskPickerTest, SearchLooksAtTitlesIgnoringCaseAndAccents) {
    connect();
    Picker::ViewState state;
    // Spaces and line breaks alone do not count as a search, so all four tasks stay.
    for (const char* blank : {"", "   ", " \n "}) {
        state.search = blank;
        EXPECT_EQ(picker().visibleTasks(state).size(), 4u);
    }
    state.search = "  CAFE ";
    EXPECT_EQ(ids(picker().visibleTasks(state)), (std::vector<std::string>{"cafe"}));
    // "Home" is a list's title, not a task's.
    state.search = "home";
    EXPECT_TRUE(picker().visibleTasks(state).empty());
    // Open tasks exist and the search hides them, which is a different message from having none at
    // all.
    EXPECT_EQ(picker().content(state), Picker::Content::noMatch);
}

TEST_F(TaskPickerTest, TheHighlightMovesWithoutWrappingAndReturnChoosesIt) {
    connect();
    Picker p = picker();
    Picker::ViewState state;
    // With nothing highlighted, Down starts at the first row and, further below, Up starts at the
    // last. At either end a further step stays put.
    p.moveHighlight(state, 1);
    std::vector<std::string> listed, listedTasks;
    // The highlight walks through the rows of all groups as one sequence, so the groups are
    // flattened in their order. Highlights use the full id, while picks hold the bare task id,
    // hence two lists.
    for (const auto& g : p.groups(state))
        for (const auto& t : g.tasks) {
            listed.push_back(t.id());
            listedTasks.push_back(t.reference.taskID);
        }
    ASSERT_EQ(listed.size(), 4u);
    EXPECT_EQ(state.highlighted, listed.front());
    p.moveHighlight(state, -1);
    EXPECT_EQ(state.highlighted, listed.front());
    state.highlighted.reset();
    p.moveHighlight(state, -1);
    EXPECT_EQ(state.highlighted, listed.back());
    p.moveHighlight(state, 1);
    EXPECT_EQ(state.highlighted, listed.back());
    // From the last row, index 3, up to index 2. The rows are draft, plants, cafe, post, so Return
    // picks cafe.
    p.moveHighlight(state, -1);
    p.chooseHighlighted(state);
    // A highlight that is no longer listed: Return takes the first row.
    state.highlighted = "reminders:inbox:gone:";
    p.chooseHighlighted(state);
    ASSERT_EQ(picks.size(), 2u);
    EXPECT_EQ(picks[0], listedTasks[2]);
    EXPECT_EQ(picks[1], "draft");

    // Nothing listed: nothing chosen, nothing highlighted.
    state.search = "nothing like it";
    state.highlighted.reset();
    // With no rows there is nothing to move to, so the highlight must stay unset instead of
    // pointing at a missing row.
    p.moveHighlight(state, 1);
    p.chooseHighlighted(state);
    EXPECT_FALSE(state.highlighted);
    EXPECT_EQ(picks.size(), 2u);
}

TEST_F(TaskPickerTest, AChipClearsTheHighlightAndShowAllListsKeepsIt) {
    // These functions are static and work on the state alone, so no coordinator is opened here.
    Picker::ViewState state;
    state.highlighted = "reminders:inbox:draft:";
    Picker::showAllLists(state);
    EXPECT_EQ(state.scope, Scope::all());
    EXPECT_TRUE(state.highlighted);
    Picker::selectScope(state, Scope::list("home"));
    EXPECT_FALSE(state.highlighted);
    Picker::rowHovered(state, true, openTask("home", "plants"));
    // Leaving a row does not clear the highlight, so Return still has the row the pointer was last
    // on.
    Picker::rowHovered(state, false, openTask("home", "plants"));
    EXPECT_EQ(state.highlighted, "reminders:home:plants:");
}

TEST_F(TaskPickerTest, GroupsByUrgencyOrByList) {
    connect();
    // A date-only task due today is today all day; a timed one due earlier today is overdue.
    auto byUrgency = picker().groups({});
    EXPECT_EQ(titles(byUrgency), (std::vector<std::string>{"Overdue", "Today", "Later"}));
    // Draft was due on the 11th and plants at 09:00 on the 12th, which has already passed.
    EXPECT_EQ(ids(byUrgency[0].tasks), (std::vector<std::string>{"draft", "plants"}));
    EXPECT_TRUE(byUrgency[0].isOverdue);
    // Urgency groups mix lists and so carry no colour; groups by list take the colour of their
    // list, or grey if it has none.
    EXPECT_FALSE(byUrgency[1].colorHex);

    setOrder(TaskIntegrationPreferences::Order::list);
    auto byList = picker().groups({});
    EXPECT_EQ(titles(byList), (std::vector<std::string>{"Errands", "Home", "Inbox"}));
    EXPECT_EQ(byList[0].colorHex, "#8E8E93");
    EXPECT_EQ(byList[2].colorHex, "#D67E6F");

    // Before the first refresh no list is loaded: no rows and no message.
    sync->lists.set({});
    EXPECT_TRUE(picker().groups({}).empty());
    // The tasks are still cached, so this must not be reported as having no open tasks.
    EXPECT_EQ(picker().content({}), Picker::Content::list);
    // Only "All lists" is left, as there is no loaded list to make a chip from.
    EXPECT_EQ(picker().scopeChips({}).size(), 1u);
}

TEST_F(TaskPickerTest, NoOpenTaskAnywhereWhateverTheSearch) {
    connect({completed(draft)});
    Picker::ViewState state;
    // The search matches the completed task's title, yet with no open task the empty state wins
    // over both a match and "no match".
    state.search = "draft";
    EXPECT_EQ(picker().content(state), Picker::Content::noOpenTasks);
}

// ---- The view.

struct TaskPickerViewTest : TaskPickerTest {
    std::unique_ptr<ViewDriver> showPicker(Picker p, Size size = {380, 560}) { return show(View(p), size); }
    // Looks the field up by its type on each call, so a test holds no reference across a rebuild
    // of the view.
    TextFieldNode& searchField(ViewDriver& d) {
        auto found = d.root().find([](const Node& n) { return dynamic_cast<const TextFieldNode*>(&n) != nullptr; });
        return dynamic_cast<TextFieldNode&>(found.node());
    }
};

TEST_F(TaskPickerViewTest, PopoverAndPanel) {
    connect();
    auto popover = showPicker(picker(), {600, 800});
    // The popover keeps its own size of 380 by 560 inside a larger window.
    EXPECT_EQ(popover->root().find([](const Node& n) { return std::string(n.kindName()) == "VStack"; }).frame().size(), (Size{380, 560}));
    popover->tap(popover->label("Close"));
    EXPECT_EQ(closes, 1);
    auto panel = showPicker(picker(thesis, Picker::Presentation::panel), {420, 640});
    EXPECT_TRUE(hasElement(*panel, "Back to timer"));
    EXPECT_FALSE(hasElement(*panel, "Close"));
    // The panel takes the width it is given: the right edge of this text is at 420 - 12 = 408,
    // beyond the popover's 380.
    EXPECT_EQ(panel->text("From Reminders").frame().maxX(), 420 - 12);
    EXPECT_TRUE(has(*panel, "Thesis"));
}

TEST_F(TaskPickerViewTest, EscapeLeavesFromAnywhereAndArrowsMoveTheHighlightNotTheCaret) {
    connect();
    auto d = showPicker(picker());
    // The field has the focus from the start, so typing needs no tap first.
    ASSERT_TRUE(searchField(*d).isEditing());
    d->type("a");
    // Left still belongs to the field and takes the caret from 1 to 0. Down goes to the highlight,
    // so the caret stays at 0.
    d->key(keys::left);
    EXPECT_EQ(searchField(*d).editState()->caret, 0u);
    d->key(keys::down);
    EXPECT_EQ(searchField(*d).editState()->caret, 0u);
    d->key(keys::returnKey);
    ASSERT_EQ(picks.size(), 1u);
    EXPECT_EQ(picks[0], "draft");   // the first row containing an "a", highlighted by Down
    d->key(keys::escape);
    EXPECT_EQ(closes, 1);
}

TEST_F(TaskPickerViewTest, TheHighlightedRowScrollsIntoView) {
    std::vector<ExternalTask> many;
    for (int i = 0; i < 30; ++i) many.push_back(openTask("inbox", "t" + std::to_string(i), "Task number " + std::to_string(i)));
    connect(many);
    auto d = showPicker(picker());
    // The first Down highlights index 0, so 25 of them reach index 24.
    for (int i = 0; i < 25; ++i) d->key(keys::down);
    // Gives the scrolling time to come to rest before the frames are read.
    d->advance(0.5);
    auto row = d->text("Task number 24");
    auto footer = d->text("Focus without a task");
    EXPECT_LT(row.frame().maxY(), 560);
    // A row scrolled out of view can still be found in the tree, so finding it proves little; it
    // has to lie between the header and the footer.
    EXPECT_GT(row.frame().y, d->text("From Reminders").frame().maxY());
    EXPECT_LT(row.frame().maxY(), footer.frame().y);
}

TEST_F(TaskPickerViewTest, CountsPlaceholderAndTheNoMatchText) {
    connect();
    auto d = showPicker(picker(thesis));
    EXPECT_EQ(searchField(*d).placeholder(), "Search 2 open tasks");
    d->type("  ");
    // The count ignores the search; the clear button shows for spaces too.
    EXPECT_TRUE(has(*d, "2"));
    EXPECT_TRUE(hasElement(*d, "Clear search"));
    // Typed after the two spaces, and the message quotes the search as it stands, spaces included.
    d->type("zebra");
    EXPECT_TRUE(has(*d, "No open task matches \u201C  zebra\u201D"));
    EXPECT_TRUE(has(*d, "Searching Thesis."));
    d->tap(d->text("Show all lists"));
    EXPECT_TRUE(has(*d, "All lists"));
    // The search is still "zebra", but with all lists in scope there is no narrower scope to name.
    EXPECT_FALSE(has(*d, "Searching All lists."));
    d->tap(d->label("Clear search"));
    // Clearing the search leaves the scope at all lists, so the count is 4 and not the project's 2
    // again.
    EXPECT_EQ(searchField(*d).placeholder(), "Search 4 open tasks");

    d.reset();   // the next coordinator replaces the one it draws
    connect({draft});
    auto one = showPicker(picker());
    EXPECT_EQ(searchField(*one).placeholder(), "Search 1 open task");
}

TEST_F(TaskPickerViewTest, TheSelectedRowKeepsItsFillWhenHighlightedAndTheFooterShowsErrors) {
    connect();
    sync->selectTask(draft.reference);
    auto d = showPicker(picker());
    d->key(keys::down);   // highlights the draft, the first row
    auto fill = d->findAll([](const Node& n) { return std::string(n.kindName()) == "Shape"; });
    auto row = d->label("Draft intro, Yesterday, Inbox");
    // The fill is a separate shape, not part of the labelled row. It is recognised by covering the
    // row's height to within one point and by having the selection colour, resolved for the
    // shape's own colour scheme.
    bool found = false;
    for (auto& shape : fill)
        if (shape.frame().y <= row.frame().y + 1 && shape.frame().maxY() >= row.frame().maxY() - 1 && shape.fill() &&
            *shape.fill() == resolved(OrvanePalette::selectionFill(), shape))
            found = true;
    EXPECT_TRUE(found);
    EXPECT_EQ(d->text("Draft intro").font().face, "Figtree-SemiBold");

    sync->errorMessage.set("Reminders could not be updated.");
    EXPECT_LT(d->text("Reminders could not be updated.").frame().maxY(), d->text("Focus without a task").frame().y);
    d->tap(d->text("Focus without a task"));
    // A single entry without an id: the footer reports "no task" through onPick, even though a
    // task was selected.
    EXPECT_EQ(picks, (std::vector<std::optional<std::string>>{std::nullopt}));
}

TEST_F(TaskPickerViewTest, HoverHighlightsAndAClickPicks) {
    connect();
    auto d = showPicker(picker());
    auto plants = d->text("Water plants");
    d->hover({plants.frame().midX(), plants.frame().midY()});
    // Moves the pointer off the rows. Return must still pick Water plants, and the click after it
    // picks its own row whatever is highlighted.
    d->hover({5, 5});
    d->key(keys::returnKey);
    d->tap(d->text("Draft intro"));
    EXPECT_EQ(picks, (std::vector<std::optional<std::string>>{"plants", "draft"}));
}

TEST_F(TaskPickerViewTest, OpenRemindersFromTheEmptyStateKeepsThePickerOpen) {
    connect({completed(draft)});
    auto d = showPicker(picker());
    EXPECT_TRUE(has(*d, "No open tasks in your lists"));
    d->tap(d->text("Open Reminders"));
    EXPECT_EQ(source->applicationLaunches, 1);
    EXPECT_EQ(closes, 0);
}

TEST_F(TaskPickerViewTest, Looks) {
    connect();
    sync->selectTask(cafe.reference);
    auto byUrgency = showPicker(picker(thesis));
    byUrgency->tap(byUrgency->text("All lists"));
    snapshotInBothThemes(*byUrgency, "task-picker-by-urgency");
    // The first picker draws the same coordinator, so its snapshot has to be taken before the
    // order changes.
    setOrder(TaskIntegrationPreferences::Order::list);
    auto byList = showPicker(picker());
    snapshotInBothThemes(*byList, "task-picker-by-list");
    auto noMatch = showPicker(picker(thesis));
    noMatch->type("zebra");
    snapshotInBothThemes(*noMatch, "task-picker-no-match");
    // All three drivers draw the coordinator that connect() is about to replace, so they go first.
    byUrgency.reset();
    byList.reset();
    noMatch.reset();
    connect({completed(draft)});
    auto empty = showPicker(picker());
    snapshotInBothThemes(*empty, "task-picker-no-open-tasks");
}

} // namespace
} // namespace orvane::testing
