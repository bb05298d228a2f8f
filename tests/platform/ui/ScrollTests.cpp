#include "platform/observe/Published.h"
#include "platform/runloop/ManualRunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Shape.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "platform/ui/ViewDriver.h"
#include "platform/ui/nodes/ScrollNode.h"

#include <gtest/gtest.h>

namespace scroll_test {

using namespace orvane::platform::ui;
namespace platform = orvane::platform;

namespace {

// Twenty rows of 30 points, each tapped into `tapped` and identified by its number.
View rows(std::shared_ptr<int> tapped, int count = 20) {
    std::vector<int> numbers;
    for (int i = 0; i < count; ++i) numbers.push_back(i);
    return VStack(0, ViewList(ForEach(numbers, [](int i) { return i; }, [tapped](int i) {
                      return Rectangle().fill(Color::white(i % 2 ? 0.2 : 0.8)).frame({.height = 30}).onTapGesture([tapped, i] { *tapped = i; });
                  })));
}

Point offsetOf(ViewDriver& d) {
    auto found = d.root().find([](const Node& n) { return dynamic_cast<const ScrollNode*>(&n) != nullptr; });
    return dynamic_cast<const ScrollNode&>(found.node()).offset();
}

} // namespace

TEST(ScrollViews, TheWheelMovesTheContentWithinItsBoundsAndHitsFollow) {
    auto tapped = std::make_shared<int>(-1);
    ViewDriver d(ScrollView(rows(tapped)).frame(100, 100), {100, 100});
    EXPECT_TRUE(d.scroll({50, 50}, 0, -45));  // the wheel turned towards the user: content moves up
    EXPECT_EQ(offsetOf(d), (Point{0, 45}));
    d.tap({50, 10});
    EXPECT_EQ(*tapped, 1);  // 45 + 10 lies in the second row
    d.scroll({50, 50}, 0, -10000);
    EXPECT_EQ(offsetOf(d), (Point{0, 500}));  // 600 of content in a 100-point view
    d.scroll({50, 50}, 0, 10000);
    EXPECT_EQ(offsetOf(d), (Point{0, 0}));
}

TEST(ScrollViews, ContentThatFitsOrDisabledScrollingLeavesTheWheelToTheViewsOutside) {
    auto tapped = std::make_shared<int>(-1);
    // An inner scroll view whose content fits, inside an outer one whose content does not.
    View inner = ScrollView(rows(tapped, 2)).frame(100, 100);
    ViewDriver d(ScrollView(VStack(0, {inner, Rectangle().fill(Color::black()).frame(100, 400)})).frame(100, 200), {100, 200});
    EXPECT_TRUE(d.scroll({50, 50}, 0, -30));
    auto scrolls = d.findAll([](const Node& n) { return dynamic_cast<const ScrollNode*>(&n) != nullptr; });
    ASSERT_EQ(scrolls.size(), 2u);
    EXPECT_EQ(dynamic_cast<const ScrollNode&>(scrolls[0].node()).offset(), (Point{0, 30}));  // the outer one moved
    EXPECT_EQ(dynamic_cast<const ScrollNode&>(scrolls[1].node()).offset(), (Point{0, 0}));

    ViewDriver disabled(ScrollView(rows(tapped)).scrollDisabled().frame(100, 100), {100, 100});
    EXPECT_FALSE(disabled.scroll({50, 50}, 0, -30));
    EXPECT_EQ(offsetOf(disabled), (Point{0, 0}));
}

// A column with its foot pushed down by a spacer: in a tall view the spacer opens and the foot
// sits at the bottom; in a short one the column keeps its own height and scrolls to the foot.
TEST(ScrollViews, AFillingViewStretchesContentThatFitsAndScrollsContentThatDoesNot) {
    auto column = [] {
        return VStack(0, {Rectangle().fill(Color::black()).frame(100, 120), Spacer(0),
                          Rectangle().fill(Color::white(0.5)).frame(100, 30).accessibilityLabel("Foot")});
    };
    ViewDriver tall(FillingScrollView(column()).frame(100, 400), {100, 400});
    EXPECT_EQ(tall.label("Foot").frame().maxY(), 400);
    EXPECT_FALSE(tall.scroll({50, 50}, 0, -30)) << "nothing to scroll";

    ViewDriver shortView(FillingScrollView(column()).frame(100, 100), {100, 100});
    EXPECT_EQ(shortView.label("Foot").frame().y, 120) << "below the view, at the column's own height";
    EXPECT_TRUE(shortView.scroll({50, 50}, 0, -1000));
    EXPECT_EQ(offsetOf(shortView), (Point{0, 50}));
    EXPECT_EQ(shortView.label("Foot").frame().maxY(), 100);
}

TEST(ScrollViews, PageKeysPageTheViewAroundTheFocusElseTheLargestAndHomeAndEndReachItsEnds) {
    namespace keys = platform::display::keys;
    auto tapped = std::make_shared<int>(-1);
    // A small view holding a button, and the window's main list: 600 points in 200, pages of 160.
    View small = ScrollView(VStack(0, {Button("Row", [] {}), Rectangle().fill(Color::black()).frame(100, 300)})).frame(100, 50);
    View list = ScrollView(rows(tapped)).frame(100, 200);
    ViewDriver d(HStack(0, {Button("Today", [] {}), small, list}), {400, 200});
    auto offsets = [&] {
        std::vector<double> ys;
        for (const auto& s : d.findAll([](const Node& n) { return dynamic_cast<const ScrollNode*>(&n) != nullptr; }))
            ys.push_back(dynamic_cast<const ScrollNode&>(s.node()).offset().y);
        return ys;
    };
    d.tab();  // the sidebar's button, in no scroll view
    struct Step {
        std::uint32_t key;
        double lands;
    };
    for (auto [key, lands] : {Step{keys::pageDown, 160}, Step{keys::pageDown, 320}, Step{keys::pageDown, 400}, Step{keys::pageUp, 240},
                              Step{keys::home, 0}, Step{keys::end, 400}}) {
        d.key(key);
        EXPECT_EQ(offsets(), (std::vector<double>{0, lands})) << key;
    }
    // With the focus inside a view, that one pages, though the larger one could move too.
    d.key(keys::home);
    d.tab();
    d.key(keys::pageDown);
    EXPECT_GT(offsets()[0], 0);
    EXPECT_EQ(offsets()[1], 0);
}

TEST(ScrollViews, HorizontalViewsTakeTheVerticalWheelAndStartAtTheirDefaultAnchor) {
    std::vector<View> tiles;
    for (int i = 0; i < 10; ++i) tiles.push_back(Rectangle().fill(Color::black()).frame(50, 40));
    ViewDriver d(ScrollView(Axis::horizontal, HStack(0, ViewList(tiles))).defaultScrollAnchor(UnitPoint::trailing()).frame(200, 40), {200, 40});
    EXPECT_EQ(offsetOf(d), (Point{300, 0}));  // starts at the trailing end
    d.scroll({100, 20}, 0, 20);
    EXPECT_EQ(offsetOf(d), (Point{280, 0}));
}

// A strip of tiles scrolled to its end: it keeps the end in sight as its content changes size, and
// one that leaves and comes back starts at its end again, wherever the wheel had left it.
TEST(ScrollViews, TheDefaultAnchorHoldsAsTheContentChangesAndWhenTheViewComesBack) {
    struct Strip {
        const platform::Published<int>* tiles;
        const platform::Published<bool>* shown;
        View body(Context& context) const {
            context.observe(*tiles);
            context.observe(*shown);
            if (!shown->get()) return Text("Elsewhere");
            std::vector<View> row;
            for (int i = 0; i < tiles->get(); ++i) row.push_back(Rectangle().fill(Color::black()).frame(50, 40));
            return ScrollView(Axis::horizontal, HStack(0, ViewList(row))).defaultScrollAnchor(UnitPoint::trailing()).frame(200, 40);
        }
    };
    platform::Published<int> tiles(10);
    platform::Published<bool> shown(true);
    ViewDriver d(View(Strip{&tiles, &shown}), {200, 40});
    EXPECT_EQ(offsetOf(d), (Point{300, 0}));
    for (auto [count, end] : {std::pair{6, 100.0}, std::pair{12, 400.0}, std::pair{10, 300.0}}) {
        tiles.set(count);
        d.update();
        EXPECT_EQ(offsetOf(d), (Point{end, 0})) << count << " tiles";
    }
    d.scroll({100, 20}, 0, 200);
    EXPECT_EQ(offsetOf(d), (Point{100, 0}));
    shown.set(false);
    d.update();
    shown.set(true);
    d.update();
    EXPECT_EQ(offsetOf(d), (Point{300, 0})) << "shown again";
}

TEST(ScrollViews, AReaderScrollsToAnIdAtAnAnchorOrJustIntoView) {
    auto tapped = std::make_shared<int>(-1);
    auto proxy = std::make_shared<ScrollViewProxy>();
    View reader = ScrollViewReader([tapped, proxy](ScrollViewProxy p) {
        *proxy = p;
        return ScrollView(rows(tapped));
    });
    ViewDriver d(reader.frame(100, 100), {100, 100});
    d.update();  // the proxy comes with the first build
    struct Case {
        int id;
        std::optional<UnitPoint> anchor;
        double expected;
    };
    Case cases[] = {
        {10, UnitPoint::top(), 300},
        {10, UnitPoint::center(), 300 + 15 - 50},
        {10, UnitPoint::bottom(), 330 - 100},
        {19, UnitPoint::top(), 500},      // held to the end of the content
        {5, std::nullopt, 150},           // above the view: just into view at its top
        {12, std::nullopt, 390 - 100},    // below: just into view at its bottom
        {11, std::nullopt, 290},          // already in view: stays
    };
    for (auto& c : cases) {
        proxy->scrollTo(c.id, c.anchor);
        EXPECT_EQ(offsetOf(d).y, c.expected) << c.id;
    }
    proxy->scrollTo(99);  // an unknown id changes nothing
    EXPECT_EQ(offsetOf(d).y, 290);
}

TEST(ScrollViews, ScrollingToAnIdAnimatesInsideWithAnimation) {
    platform::ManualRunLoop loop;
    auto tapped = std::make_shared<int>(-1);
    auto proxy = std::make_shared<ScrollViewProxy>();
    View reader = ScrollViewReader([tapped, proxy](ScrollViewProxy p) {
        *proxy = p;
        return ScrollView(rows(tapped));
    });
    ViewDriver d(reader.frame(100, 100), {100, 100}, Environment{}.withRunLoop(loop));
    d.update();
    withAnimation(Animation::linear(0.4), [&] { proxy->scrollTo(10, UnitPoint::top()); });
    d.update();
    EXPECT_EQ(offsetOf(d).y, 0);
    d.advance(0.2);
    EXPECT_NEAR(offsetOf(d).y, 150, 1e-6);
    d.advance(0.3);
    EXPECT_EQ(offsetOf(d).y, 300);
}

} // namespace scroll_test
