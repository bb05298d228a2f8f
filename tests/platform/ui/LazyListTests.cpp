#include "platform/observe/Published.h"
#include "platform/ui/ContentUnavailableView.h"
#include "platform/ui/LazyList.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Shape.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "platform/ui/ViewDriver.h"
#include "platform/ui/nodes/LazyListNode.h"
#include "platform/ui/nodes/ScrollNode.h"
#include "CountingLayout.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>

namespace lazy_list_test {

using namespace orvane::platform::ui;

namespace {

// Ten years of day rows under a title: every seventh row is a week header 60 points high, the
// others 30, all estimated at 40. `built` counts how often each row was made.
struct Days {
    std::shared_ptr<std::map<std::size_t, int>> built = std::make_shared<std::map<std::size_t, int>>();
    std::shared_ptr<int> tapped = std::make_shared<int>(-1);
    std::size_t count = 3652;

    static double height(std::size_t i) { return i % 7 == 0 ? 60 : 30; }

    View view() const {
        LazyRows rows;
        rows.count = count;
        rows.id = [](std::size_t i) { return ViewID("day-" + std::to_string(i)); };
        rows.estimatedHeight = [](std::size_t) { return 40.0; };
        rows.build = [built = built, tapped = tapped](std::size_t i) -> View {
            ++(*built)[i];
            return Text("Day " + std::to_string(i)).frame({.maxWidth = infinity, .minHeight = height(i), .alignment = Alignment::leading()})
                .contentShape(Rectangle())
                .onTapGesture([tapped, i] { *tapped = static_cast<int>(i); });
        };
        return ScrollView(VStack(0, {Text("Ten years").frame({.height = 50}), LazyVList(rows)})).frame(300, 400);
    }
};

const LazyListNode& list(ViewDriver& d) {
    auto found = d.root().find([](const Node& n) { return dynamic_cast<const LazyListNode*>(&n) != nullptr; });
    return dynamic_cast<const LazyListNode&>(found.node());
}

double scrollOffset(ViewDriver& d) {
    auto found = d.root().find([](const Node& n) { return dynamic_cast<const ScrollNode*>(&n) != nullptr; });
    return dynamic_cast<const ScrollNode&>(found.node()).offset().y;
}

double contentHeight(ViewDriver& d) {
    auto found = d.root().find([](const Node& n) { return dynamic_cast<const ScrollNode*>(&n) != nullptr; });
    return dynamic_cast<const ScrollNode&>(found.node()).contentSize().height;
}

} // namespace

TEST(LazyLists, OnlyTheRowsInAndNearTheVisiblePartAreBuilt) {
    Days days;
    ViewDriver d(days.view(), {300, 400});
    const auto& rows = list(d).builtRows();
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front(), 0u);
    // 350 points of list show, and half a screen more is built below: fewer than 20 rows.
    EXPECT_LT(rows.size(), 20u);
    EXPECT_EQ(days.built->size(), rows.size());
    EXPECT_TRUE(d.text("Day 0"));
    EXPECT_FALSE(d.text("Day 100"));

    // Far down: the rows there are built, the first ones are gone.
    d.scroll({150, 200}, 0, -20000);
    const auto& later = list(d).builtRows();
    ASSERT_FALSE(later.empty());
    EXPECT_GT(later.front(), 400u);
    EXPECT_LT(later.size(), 30u);
    EXPECT_FALSE(d.text("Day 0"));
    EXPECT_LT(days.built->size(), 60u);
}

TEST(LazyLists, MeasuredHeightsReplaceEstimatesAndTheEndIsReachedExactly) {
    Days days;
    days.count = 40;
    ViewDriver d(days.view(), {300, 400});
    const std::size_t first = list(d).builtRows().size();
    double measured = 0, estimated = 0;
    for (std::size_t i = 0; i < days.count; ++i) {
        estimated += i < first ? Days::height(i) : 40;
        measured += Days::height(i);
    }
    // The rows built so far count their true height; the rest their estimate.
    EXPECT_DOUBLE_EQ(contentHeight(d), 50 + estimated);

    // Scrolling through to the end builds every row on the way; the length settles at the true
    // one and the last row ends at the bottom of the view.
    for (int i = 0; i < 10; ++i) d.scroll({150, 200}, 0, -200);
    EXPECT_DOUBLE_EQ(contentHeight(d), 50 + measured);
    EXPECT_DOUBLE_EQ(scrollOffset(d), 50 + measured - 400);
    EXPECT_NEAR(d.text("Day 39").frame().midY() + Days::height(39) / 2, 400, 0.5);
}

TEST(LazyLists, RowsTakeClicksAndKeepTheirPlaceAcrossRebuilds) {
    struct Page {
        Days days;
        std::shared_ptr<std::string> title;
        View body() const { return VStack(0, {Text(*title), days.view()}); }
    };
    Days days;
    auto title = std::make_shared<std::string>("first");
    ViewDriver d(Page{days, title}, {300, 450});
    d.scroll({150, 200}, 0, -1000);
    double offset = scrollOffset(d);
    ASSERT_GT(offset, 0);
    auto visible = list(d).builtRows();
    d.tap(d.text("Day " + std::to_string(visible[visible.size() / 2])));
    EXPECT_EQ(*days.tapped, static_cast<int>(visible[visible.size() / 2]));

    // A rebuild builds the same rows again and nothing beyond them.
    days.built->clear();
    *title = "second";
    d.graph().invalidate();
    EXPECT_TRUE(d.text("second"));
    EXPECT_EQ(scrollOffset(d), offset);
    EXPECT_EQ(list(d).builtRows(), visible);
    std::set<std::size_t> rebuilt;
    for (auto& [row, times] : *days.built) rebuilt.insert(row);
    EXPECT_EQ(rebuilt, std::set<std::size_t>(visible.begin(), visible.end()));
}

// A clock above a list, changing every second.
struct Clock {
    const orvane::platform::Published<int>* seconds;
    View body(Context& context) const {
        context.observe(*seconds);
        return Text("clock " + std::to_string(seconds->get()));
    }
};

TEST(LazyLists, AChangeElsewhereBuildsNoRowAndARowThatReadsTheChangeShowsIt) {
    using orvane::platform::Published;
    // The clock above the list changes every second; one row reads a value of its own.
    struct Flag {
        const Published<int>* mark;
        View body(Context& context) const {
            context.observe(*mark);
            return Text("mark " + std::to_string(mark->get()));
        }
    };
    struct Page {
        Days days;
        const Published<int>* seconds;
        const Published<int>* mark;
        View body() const {
            LazyRows rows;
            rows.count = days.count;
            rows.id = [](std::size_t i) { return ViewID("day-" + std::to_string(i)); };
            rows.estimatedHeight = [](std::size_t) { return 40.0; };
            rows.build = [built = days.built, mark = mark](std::size_t i) -> View {
                ++(*built)[i];
                if (i == 2) return Flag{mark};
                return Text("Day " + std::to_string(i)).frame({.height = Days::height(i)});
            };
            return VStack(0, {Clock{seconds}, ScrollView(LazyVList(rows)).frame(300, 400)});
        }
    };
    Days days;
    Published<int> seconds(0), mark(0);
    ViewDriver d(Page{days, &seconds, &mark}, {300, 450});
    auto shown = list(d).builtRows();
    ASSERT_TRUE(d.text("mark 0"));

    days.built->clear();
    seconds.set(1);
    d.update();
    EXPECT_TRUE(d.text("clock 1"));
    EXPECT_TRUE(days.built->empty());
    EXPECT_EQ(list(d).builtRows(), shown);
    EXPECT_TRUE(d.text("Day 3"));

    // The row that reads the value shows its change without the list building it again.
    mark.set(7);
    d.update();
    EXPECT_TRUE(d.text("mark 7"));
    EXPECT_TRUE(days.built->empty());

    // Rows coming into view are still built, and the kept ones that leave it go.
    d.scroll({150, 200}, 0, -3000);
    EXPECT_FALSE(days.built->empty());
    EXPECT_FALSE(d.text("mark 7"));
    seconds.set(2);
    d.update();
    EXPECT_TRUE(d.text("clock 2"));
    EXPECT_FALSE(d.text("Day 3"));
}

// Once its rows are measured the list answers as its rows alone decide: a clock that ticks above
// it measures and places nothing around it; a view that grows (its content standing where it
// was) builds the rows it now shows, and a scroll still builds those that come into view.
TEST(LazyLists, ATickElsewhereLaysOutNoneOfTheListAndAGrownViewBuildsWhatItShows) {
    using orvane::platform::Published;
    Days days;
    Published<int> seconds(0);
    auto counting = std::make_shared<orvane::testing::CountingLayout>();
    LazyRows rows;
    rows.count = days.count;
    rows.id = [](std::size_t i) { return ViewID("day-" + std::to_string(i)); };
    rows.estimatedHeight = [](std::size_t) { return 40.0; };
    rows.build = [built = days.built](std::size_t i) -> View {
        ++(*built)[i];
        return Text("Day " + std::to_string(i)).frame({.maxWidth = infinity, .minHeight = Days::height(i), .alignment = Alignment::leading()});
    };
    ViewDriver d(VStack(0, {Clock{&seconds}, CustomLayout(counting, {ScrollView(LazyVList(rows))})}), {300, 450});
    d.update();
    const int measured = counting->measured, placed = counting->placed;
    const auto shown = list(d).builtRows();
    days.built->clear();
    for (int tick = 1; tick <= 3; ++tick) {
        seconds.set(tick);
        d.update();
    }
    EXPECT_TRUE(d.text("clock 3"));
    EXPECT_EQ(counting->measured, measured);
    EXPECT_EQ(counting->placed, placed);
    EXPECT_TRUE(days.built->empty());

    auto lastShownEnd = [&] { return d.text("Day " + std::to_string(list(d).builtRows().back())).frame().maxY(); };
    d.setSize({300, 900});
    d.update();
    EXPECT_GT(list(d).builtRows().size(), shown.size());
    EXPECT_GE(lastShownEnd(), 900);

    d.scroll({150, 200}, 0, -3000);
    EXPECT_GT(list(d).builtRows().front(), shown.back());
    EXPECT_GE(lastShownEnd(), 900);
}

TEST(ContentUnavailable, TitleSymbolAndDescriptionSitCentredAsOneElement) {
    ViewDriver d(ContentUnavailableView("No matching sessions", "line.3.horizontal.decrease.circle", "Try changing the search or filters."),
                 {400, 300});
    Rect title = d.text("No matching sessions").frame();
    Rect description = d.text("Try changing the search or filters.").frame();
    EXPECT_NEAR(title.midX(), 200, 0.5);
    EXPECT_NEAR(description.midX(), 200, 0.5);
    EXPECT_LT(title.maxY(), description.y);
    auto symbol = d.root().find([](const Node& n) { return n.kind() == NodeKind::symbol; });
    ASSERT_TRUE(symbol);
    EXPECT_LT(symbol.frame().maxY(), title.y);
    // The whole group is centred in the space it fills.
    EXPECT_NEAR((symbol.frame().y + description.maxY()) / 2, 150, 1);
    auto element = d.accessibilityElement("No matching sessions, Try changing the search or filters.");
    EXPECT_EQ(element.label, "No matching sessions, Try changing the search or filters.");
}

} // namespace lazy_list_test
