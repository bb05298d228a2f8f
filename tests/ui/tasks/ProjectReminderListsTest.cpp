// A project's task lists in its editor: chips of its shown lists, "Add list" of the free ones, and
// the sentence on what the project will be offered.

#include "TaskViewFixture.h"

#include "platform/ui/Presentation.h"
#include "platform/ui/Shape.h"
#include "platform/ui/Stack.h"
#include "ui/design/OrvanePalette.h"
#include "ui/tasks/ProjectReminderListsView.h"

namespace orvane::testing {
namespace {

using namespace platform::ui;

// Sets up a connected coordinator with five lists that are linked, free or hidden, shows the view
// for one project and reads back what it draws. connect() has to run before showLists(), because
// the view is handed the coordinator's raw pointer. A tap changes the links in the coordinator's
// state, and the view that is already open redraws from them, so the tests check the stored link
// as well as the screen. menuTitles() opens and closes the menu itself and can be called
// repeatedly on one driver.
struct ProjectReminderListsTest : TaskViewFixture {
    const UUID thesis = UUID::random();
    const UUID garden = UUID::random();

    // Shown: Inbox (linked to the thesis), Home (free), Errands (the garden's), Archive (free).
    // Hidden: Someday, linked to the thesis.
    void connect(std::vector<ExternalTask> tasks = {openTask("inbox", "draft", "Draft intro"), openTask("inbox", "outline", "Outline")}) {
        auto state = connectedState({"inbox", "home", "errands", "archive"}, std::move(tasks));
        state.projectLinks = {{"inbox", thesis}, {"errands", garden}, {"someday", thesis}};
        // Someday is among the loaded lists but not among the list IDs passed to connectedState(),
        // which is what makes it hidden here.
        open(state,
             {taskList("archive", "Archive"), taskList("errands", "Errands"), taskList("home", "Home"), taskList("inbox", "Inbox"),
              taskList("someday", "Someday")},
             state.cache);
        refreshNow();
    }
    std::unique_ptr<ViewDriver> showLists(UUID project) {
        return show(VStack({View(ProjectReminderListsView{sync.get(), project}), Spacer()}), {420, 300});
    }
    // Tries five known titles in a fixed order, so the result follows that order and says nothing
    // about the order of the entries in the menu. A title counts when its last match on screen
    // lies no higher than the top of the menu; a chip above the menu with the same title is
    // thereby left out.
    static std::vector<std::string> menuTitles(ViewDriver& d) {
        d.tap(d.text("Add list"));
        std::vector<std::string> titles;
        for (Presentation* p : d.presentations())
            if (p->kind() == PresentationKind::menu)
                for (const char* t : {"Archive", "Errands", "Home", "Inbox", "Someday"})
                    if (!d.texts(t).empty() && d.texts(t).back().frame().y >= p->frame().y) titles.push_back(t);
        // Escape closes the menu again, so that the next tap on "Add list" opens a new one.
        d.key(platform::display::keys::escape);
        return titles;
    }
};

TEST_F(ProjectReminderListsTest, NothingWhileTasksAreNotUsable) {
    connect();
    // The view is built anew after each change, so this covers how it first appears in such a
    // state, not how an open one reacts.
    for (auto change : std::vector<std::function<void()>>{[&] { sync->accessDenied.set(true); },
                                                           [&] {
                                                               auto s = sync->state();
                                                               s.listIDs.clear();
                                                               sync->save(s);
                                                           },
                                                           [&] { sync->disconnect(); }}) {
        change();
        auto d = showLists(thesis);
        EXPECT_FALSE(has(*d, "Reminders lists"));
    }
}

TEST_F(ProjectReminderListsTest, ChipsOfItsShownListsAndTheFreeOnesToAdd) {
    connect();
    auto d = showLists(thesis);
    EXPECT_TRUE(has(*d, "Reminders lists"));
    EXPECT_TRUE(hasElement(*d, "Unlink Inbox"));
    // Someday is hidden and Errands is the garden's: neither shows, and the hidden link stays.
    EXPECT_FALSE(hasElement(*d, "Unlink Someday"));
    EXPECT_EQ(menuTitles(*d), (std::vector<std::string>{"Archive", "Home"}));
    // Both tasks from connect() are in Inbox, the one shown list the thesis has at this point.
    EXPECT_TRUE(has(*d, "2 open tasks will be offered when you focus on this project."));

    d->tap(d->text("Add list"));
    d->tap(d->texts("Home").back());
    EXPECT_EQ(sync->linkedProject("home"), thesis);
    EXPECT_TRUE(hasElement(*d, "Unlink Home"));
    // Home now belongs to the thesis and leaves the menu, since a linked list is no longer free.
    EXPECT_EQ(menuTitles(*d), (std::vector<std::string>{"Archive"}));

    d->tap(d->label("Unlink Inbox"));
    EXPECT_FALSE(sync->linkedProject("inbox"));
    EXPECT_FALSE(hasElement(*d, "Unlink Inbox"));
    EXPECT_EQ(menuTitles(*d), (std::vector<std::string>{"Archive", "Inbox"}));
    // Home is still linked but has no tasks, so without Inbox the count falls from 2 to 0 and the
    // sentence stays.
    EXPECT_TRUE(has(*d, "0 open tasks will be offered when you focus on this project."));
    // Unlinking Inbox must take out that one entry. Rebuilding the links from the visible chips
    // would lose Someday.
    EXPECT_EQ(sync->state().projectLinks.at("someday"), thesis);
}

TEST_F(ProjectReminderListsTest, TheSentenceCountsTheOpenTasksOfItsShownLists) {
    // One of the two Inbox tasks is completed, which leaves 1 and also brings the singular "task".
    connect({openTask("inbox", "draft", "Draft intro"), completed(openTask("inbox", "outline", "Outline"))});
    auto d = showLists(thesis);
    EXPECT_TRUE(has(*d, "1 open task will be offered when you focus on this project."));
    // The garden has Errands, without tasks; a project without lists is told how to link one.
    EXPECT_TRUE(has(*showLists(garden), "0 open tasks will be offered when you focus on this project."));
    // A random ID has no links at all. That gives the help text, unlike the garden, whose linked
    // but empty list gives a count of 0.
    EXPECT_TRUE(has(*showLists(UUID::random()),
                    "Link a list and its open tasks are offered first when you focus on this project. Lists linked to another "
                    "project are changed in Settings \u203A Integrations."));
}

TEST_F(ProjectReminderListsTest, NoAddListWhenNoListIsFree) {
    connect();
    auto s = sync->state();
    // With Inbox and Errands linked by connect(), these two entries leave none of the four shown
    // lists free.
    s.projectLinks["home"] = garden;
    s.projectLinks["archive"] = garden;
    sync->save(s);
    auto d = showLists(UUID::random());
    EXPECT_TRUE(has(*d, "Reminders lists"));
    EXPECT_FALSE(has(*d, "Add list"));
    // Errands belongs to the garden, so another project gets no chip with which to unlink it.
    EXPECT_FALSE(hasElement(*d, "Unlink Errands"));
}

TEST_F(ProjectReminderListsTest, Looks) {
    connect();
    auto s = sync->state();
    // A second chip beside Inbox, so that the picture shows how two of them sit in the narrow
    // width.
    s.projectLinks["home"] = thesis;
    sync->save(s);
    auto d = show(VStack({View(ProjectReminderListsView{sync.get(), thesis}).padding(16), Spacer()})
                      .background(Rectangle().fill(OrvanePalette::surface())),
                  {300, 160});
    for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        d->setColorScheme(scheme);
        snapshot(*d, std::string("project-reminder-lists-") + (scheme == ColorScheme::dark ? "dark" : "light"));
    }
}

} // namespace
} // namespace orvane::testing
