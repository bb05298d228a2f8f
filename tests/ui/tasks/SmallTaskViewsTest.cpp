// The small views every task surface shares: list badge, status circle, notice and meta line.

#include "tasks/TaskSyncFixture.h"

#include "platform/ui/Stack.h"
#include "platform/ui/ViewDriver.h"
#include "ui/design/OrvanePalette.h"
#include "ui/tasks/ReminderListBadge.h"
#include "ui/tasks/RemindersNotice.h"
#include "ui/tasks/TaskMetaLine.h"
#include "ui/tasks/TaskStatusCircle.h"

namespace orvane::testing {
namespace {

using namespace platform::ui;

// Looks inside the drawn views by the kind of their nodes, for shapes, symbols and texts, and
// compares size, colour and wording with exact values. The helpers collect the nodes and resolve
// palette colours in a node's own colour scheme. The badge, the circle and the notice are drawn
// from plain values. The meta line also needs a coordinator, since it takes list titles and
// colours from the lists loaded there, and its fixture opens one before a line is built.
bool kind(const Node& node, const char* name) { return std::string(node.kindName()) == name; }

std::vector<Inspected> shapes(ViewDriver& d) {
    return d.findAll([](const Node& n) { return kind(n, "Shape"); });
}

// A palette colour can differ between light and dark, so it is resolved for the scheme the node
// was drawn in before it is compared.
RGBA resolved(const Color& color, const Inspected& node) { return color.resolve(node.colorScheme()); }

TEST(ReminderListBadge, GreyWithoutAColourAndAGlyphHalfItsSize) {
    ViewDriver d(ReminderListBadge{std::nullopt, 22}, {60, 60});
    auto disc = shapes(d).at(0);
    EXPECT_EQ(disc.frame().size(), (Size{22, 22}));
    EXPECT_EQ(disc.fill()->r, 0x8E / 255.0);
    EXPECT_EQ(disc.fill()->b, 0x93 / 255.0);
    auto glyph = d.findAll([](const Node& n) { return kind(n, "Symbol"); }).at(0);
    // Half of the badge's 22, so the glyph grows with the disc.
    EXPECT_EQ(glyph.font().size, 11);
    // The badge is decoration: assistive technology must not find an element of its own here.
    EXPECT_TRUE(d.accessibilityElements().empty());

    ViewDriver coloured(ReminderListBadge{"#336699", 16}, {60, 60});
    EXPECT_EQ(*shapes(coloured).at(0).fill(), (RGBA{0x33 / 255.0, 0x66 / 255.0, 0x99 / 255.0, 1}));
}

TEST(TaskStatusCircle, CompletedWinsOverDashedAndDashedIgnoresTheColour) {
    // The last two values are completed and dashed. With both set, the filled disc with one symbol
    // must win.
    ViewDriver done(TaskStatusCircle{"#336699", 20, true, true}, {60, 60});
    auto fill = shapes(done).at(0);
    EXPECT_EQ(*fill.fill(), resolved(OrvanePalette::accentControl(), fill));
    EXPECT_EQ(done.findAll([](const Node& n) { return kind(n, "Symbol"); }).size(), 1u);

    ViewDriver dashed(TaskStatusCircle{"#336699", 20, false, true}, {60, 60});
    auto outline = shapes(dashed).at(0);
    // The given #336699 is ignored here. The ring takes it below, where dashed is false.
    EXPECT_EQ(*outline.stroke(), resolved(OrvanePalette::textTertiary(), outline));
    EXPECT_EQ(outline.strokeStyle()->dash, (std::vector<double>{3, 2.5}));
    EXPECT_EQ(outline.strokeStyle()->lineWidth, 1.6);

    ViewDriver open(TaskStatusCircle{"#336699", 20, false, false}, {60, 60});
    auto ring = shapes(open).at(0);
    EXPECT_EQ(*ring.stroke(), (RGBA{0x33 / 255.0, 0x66 / 255.0, 0x99 / 255.0, 1}));
    EXPECT_TRUE(ring.strokeStyle()->dash.empty());
    EXPECT_EQ(ring.frame().size(), (Size{20, 20}));
}

TEST(RemindersNotice, ALongTextWrapsAndTheBoxGrowsWithIt) {
    const std::string text = "Choose at least one list. Until then the timer shows no task row, and nothing is offered "
                             "when a focus session starts.";
    ViewDriver d(VStack({RemindersNotice{text}, Spacer()}), {260, 400});
    auto sentence = d.text(text);
    EXPECT_FALSE(sentence.isTruncated());
    // More than 39 points high, so the sentence really wraps in a width of 260 and the next check
    // is not made on a single line.
    EXPECT_GT(sentence.frame().height, 3 * 13);
    auto box = shapes(d).at(0);
    EXPECT_EQ(box.frame().width, 260);
    // The box follows the height of its text, with 24 points added in total above and below.
    EXPECT_EQ(box.frame().height, sentence.frame().height + 24);
}

TEST(TaskMetaLine, PriorityMarks) {
    struct Case {
        std::optional<std::int64_t> priority;
        const char* marks;
    };
    // 1 to 4 give three marks, 5 gives two and 6 to 9 give one. The cases sit on the edges: 4, 5
    // and 6, then 9 against 10. Zero, negative and absent values give none.
    const Case cases[] = {{1, "!!!"}, {4, "!!!"}, {5, "!!"}, {6, "!"}, {9, "!"}, {0, ""}, {10, ""}, {-1, ""}, {std::nullopt, ""}};
    for (const auto& c : cases) EXPECT_EQ(TaskMetaLine::priorityMarks(c.priority), c.marks);
}

struct TaskMetaLineTest : TaskSyncFixture {
    TaskMetaLineTest() {
        open(connectedState({"inbox"}, {}));
        // The colour #336699 is what tells a loaded list from the grey fallback in the last test.
        sync->lists.set({ExternalTaskList{"inbox", "Inbox", "#336699", 3}});
    }
    View line(const ExternalTaskReference& reference, std::optional<ExternalTask> task, std::optional<std::string> prefix, bool showsList) {
        return TaskMetaLine{sync.get(), reference, std::move(task), std::move(prefix), showsList, OrvanePalette::textSecondary(),
                            OrvanePalette::alert()};
    }
    // Gives the texts in the order findAll() returns them, separators included, so a comparison
    // covers the order as well as the wording.
    static std::vector<std::string> texts(ViewDriver& d) {
        std::vector<std::string> out;
        for (auto& node : d.findAll([](const Node& n) { return kind(n, "Text"); })) out.push_back(node.text());
        return out;
    }
};

TEST_F(TaskMetaLineTest, TheDueTextIsOverdueOnlyForAnOpenTaskPastItsDay) {
    struct Case {
        const char* name;
        ExternalTask task;
        bool overdue;
    };
    // The cases turn on the day of 12 March: due on the 11th is overdue, due on the 12th without a
    // time is not. The completed task is two days late and still not marked.
    const Case cases[] = {
        {"open, due yesterday", due(openTask("inbox", "a"), at(3, 11), false), true},
        {"open, due today", due(openTask("inbox", "b"), at(3, 12), false), false},
        {"completed, past due", completed(due(openTask("inbox", "c"), at(3, 10, 9), true)), false},
        {"open, no date", openTask("inbox", "d"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ViewDriver d(line(c.task.reference, c.task, std::nullopt, false), {300, 30});
        // The label is worked out for 14:00 on 12 March, and the line must show the same text to
        // be found. From here to the end of the loop body this name hides the fixture's due().
        auto due = d.text(c.task.dueLabel(at(3, 12, 14), berlin));
        const Color& expected = c.overdue ? OrvanePalette::alert() : OrvanePalette::textSecondary();
        EXPECT_EQ(*due.fill(), resolved(expected, due));
        EXPECT_EQ(due.font().size, 11.5);
    }
    ViewDriver undated(line(cases[3].task.reference, cases[3].task, std::nullopt, false), {300, 30});
    EXPECT_EQ(texts(undated), (std::vector<std::string>{"No date"}));
}

TEST_F(TaskMetaLineTest, GroupsAndTheirSeparators) {
    ExternalTask task = openTask("inbox", "a", "Draft");
    task.priority = 5;
    ViewDriver all(line(task.reference, task, "Suggested", true), {400, 30});
    // The dot stands between groups. The priority marks belong to the group of the date and follow
    // it without one.
    EXPECT_EQ(texts(all), (std::vector<std::string>{"Suggested", "·", "No date", "!!", "·", "Inbox"}));
    ViewDriver noTask(line(task.reference, std::nullopt, "Suggested", true), {400, 30});
    EXPECT_EQ(texts(noTask), (std::vector<std::string>{"Suggested", "·", "Inbox"}));
    ViewDriver prefixOnly(line(task.reference, std::nullopt, "Suggested", false), {400, 30});
    // The prefix brings its own dot, which stays even when nothing comes after it.
    EXPECT_EQ(texts(prefixOnly), (std::vector<std::string>{"Suggested", "·"}));
    ViewDriver dueOnly(line(task.reference, task, std::nullopt, false), {400, 30});
    EXPECT_EQ(texts(dueOnly), (std::vector<std::string>{"No date", "!!"}));
}

TEST_F(TaskMetaLineTest, AListNoLongerLoadedKeepsItsStoredTitleInGrey) {
    ExternalTaskReference reference = openTask("gone", "a").reference;
    // No loaded list has the ID "gone", so the title stored in the reference is the one left to
    // show.
    reference.listTitle = "Old errands";
    ViewDriver d(line(reference, std::nullopt, std::nullopt, true), {400, 30});
    EXPECT_TRUE(d.text("Old errands"));
    auto badge = shapes(d).at(0);
    // The colour comes from the loaded list and is not part of the fallback, so the badge turns
    // grey while the title stays.
    EXPECT_EQ(badge.fill()->r, 0x8E / 255.0);
    EXPECT_EQ(badge.frame().size(), (Size{12, 12}));

    ViewDriver loaded(line(openTask("inbox", "a").reference, std::nullopt, std::nullopt, true), {400, 30});
    EXPECT_TRUE(loaded.text("Inbox"));
    // The counterpart with a loaded list: 0x33 is the red part of #336699.
    EXPECT_EQ(shapes(loaded).at(0).fill()->r, 0x33 / 255.0);
}

} // namespace
} // namespace orvane::testing
