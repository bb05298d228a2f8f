/*
 * Builds small view trees through ViewDriver and checks what the graph keeps between builds:
 * state, observed objects, reported sizes, environment values and nodes. Tests change something
 * from outside, through a state handle, a shared pointer or a signal, and then look a text up,
 * which brings the tree up to date first. Plain data behind a shared pointer is not watched by the
 * graph, so those tests call invalidate() after changing it.
 */
#include "platform/observe/Published.h"
#include "platform/observe/Signal.h"
#include "platform/ui/Shape.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "platform/ui/ViewDriver.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>

namespace graph_test {

using namespace orvane::platform::ui;
using orvane::platform::Published;
using orvane::platform::Signal;

namespace {

// A view with one state value; the test reaches the state through `handle`.
struct Counter {
    std::string name;
    // Shared, because the body is const and the view value is copied into the tree: the test and
    // the copies all reach the same slot. It is empty until the first build, so a test must update
    // the driver before it dereferences the inner optional.
    std::shared_ptr<std::optional<State<int>>> handle;
    View body(Context& context) const {
        // The 0 counts for a new state; a rebuild in the same place gets the stored value back.
        auto count = context.state<int>(0);
        *handle = count;
        return Text(name + " " + std::to_string(*count));
    }
};

// Has the same state type and the same starting value as Counter, so that the view type is what
// tells the two apart.
struct OtherCounter {
    std::shared_ptr<std::optional<State<int>>> handle;
    View body(Context& context) const {
        auto count = context.state<int>(0);
        *handle = count;
        return Text("other " + std::to_string(*count));
    }
};

using Handles = std::map<std::string, std::shared_ptr<std::optional<State<int>>>>;

// Gives the same slot for the same name on every build. operator[] inserts a null pointer for a
// new name, which is filled in before it is returned.
std::shared_ptr<std::optional<State<int>>> handleFor(Handles& handles, const std::string& name) {
    auto& h = handles[name];
    if (!h) h = std::make_shared<std::optional<State<int>>>();
    return h;
}

// The string itself is the row's identity, so state follows the name and not the position. The
// items are read anew at each build through the pointer.
struct CounterList {
    std::shared_ptr<std::vector<std::string>> items;
    std::shared_ptr<Handles> handles;
    View body() const {
        return VStack(ForEach(*items, [](const std::string& s) { return s; },
                              [this](const std::string& s) { return Counter{s, handleFor(*handles, s)}; }));
    }
};

} // namespace

TEST(ViewState, SurvivesRebuildsAndRebuildsWhenSet) {
    auto handle = std::make_shared<std::optional<State<int>>>();
    ViewDriver d(VStack({Text("title"), Counter{"count", handle}}));
    EXPECT_TRUE(d.text("count 0"));
    int requests = 0;
    // Set after the first lookup, so the request for the initial build is not counted.
    d.graph().onNeedsUpdate = [&] { ++requests; };
    (*handle)->set(5);
    (*handle)->set(6);
    EXPECT_EQ(requests, 1);  // one frame asked for, however many changes
    EXPECT_TRUE(d.text("count 6"));
    (*handle)->set(6);  // an equal value changes nothing
    // The value was already 6, so setting 6 again must not leave an update pending.
    EXPECT_FALSE(d.graph().needsUpdate());
    // Forces a rebuild with no change at all, to show that the state outlives it.
    d.graph().invalidate();
    EXPECT_TRUE(d.text("count 6"));
}

TEST(ViewState, FollowsExplicitIdsAndEndsWithTheView) {
    auto items = std::make_shared<std::vector<std::string>>(std::vector<std::string>{"a", "b", "c"});
    auto handles = std::make_shared<Handles>();
    ViewDriver d(CounterList{items, handles});
    // The first build fills the handles; the next line dereferences the one for "b".
    d.update();
    (*(*handles)["b"])->set(7);
    *items = {"c", "b", "a"};
    d.graph().invalidate();
    EXPECT_TRUE(d.text("b 7"));
    // "c" moved from last to first and kept its 0, while "b" kept its 7.
    EXPECT_LT(d.text("c 0").frame().y, d.text("b 7").frame().y);
    *items = {"a", "c"};
    d.graph().invalidate();
    // The build without "b" has to happen. Without this update both list changes would fall into
    // one build, and "b" would never have been gone.
    d.update();
    *items = {"a", "b", "c"};
    d.graph().invalidate();
    EXPECT_TRUE(d.text("b 0"));  // removed and back: fresh state
}

TEST(ViewState, AnotherViewTypeInTheSamePlaceStartsFresh) {
    auto first = std::make_shared<std::optional<State<int>>>();
    auto second = std::make_shared<std::optional<State<int>>>();
    auto showOther = std::make_shared<bool>(false);
    struct Switch {
        std::shared_ptr<bool> showOther;
        std::shared_ptr<std::optional<State<int>>> first, second;
        // Both branches are wrapped in View to give the conditional one type; they take the same
        // place in the tree.
        View body() const { return *showOther ? View(OtherCounter{second}) : View(Counter{"mine", first}); }
    };
    ViewDriver d(Switch{showOther, first, second});
    d.update();
    (*first)->set(3);
    EXPECT_TRUE(d.text("mine 3"));
    *showOther = true;
    d.graph().invalidate();
    EXPECT_TRUE(d.text("other 0"));
    *showOther = false;
    d.graph().invalidate();
    // The 3 went away when the other type took the place, so the counter starts again at 0.
    EXPECT_TRUE(d.text("mine 0"));
}

TEST(ViewState, ObservedObjectsRebuildAndAreLetGo) {
    // Declared before the driver, because the view holds references to both and they must outlive
    // it.
    Published<int> sessions(1);
    Signal<> refreshed;
    auto shown = std::make_shared<bool>(true);
    struct Badge {
        const Published<int>& sessions;
        Signal<>& refreshed;
        std::shared_ptr<bool> shown;
        View body(Context& context) const {
            // Returns before observing anything, so a build while hidden leaves no connection
            // behind.
            if (!*shown) return View();
            context.observe(sessions);
            context.observe(refreshed);
            return Text(std::to_string(sessions.get()) + " sessions");
        }
    };
    ViewDriver d(Badge{sessions, refreshed, shown});
    EXPECT_TRUE(d.text("1 sessions"));
    sessions.set(4);
    EXPECT_TRUE(d.graph().needsUpdate());
    EXPECT_TRUE(d.text("4 sessions"));
    refreshed.emit();
    EXPECT_TRUE(d.graph().needsUpdate());
    // Two builds have run by now and there is still one connection: a rebuild replaces the old one
    // instead of adding to it.
    EXPECT_EQ(refreshed.connectionCount(), 1u);
    *shown = false;
    d.graph().invalidate();
    d.update();
    EXPECT_EQ(refreshed.connectionCount(), 0u);
}

TEST(ViewGraphLayout, SizeReportsCostOneMoreLayoutAndNeverLoop) {
    // The box grows by 10 each time its size is reported: left alone this would never settle.
    auto reports = std::make_shared<int>(0);
    struct Growing {
        std::shared_ptr<int> reports;
        View body(Context& context) const {
            auto width = context.state<double>(20);
            auto reports = this->reports;
            return Rectangle().fill(Color::black()).frame(*width + 10, 10).accessibilityIdentifier("box").onSizeChange([width, reports](Size s) {
                ++*reports;
                width.set(s.width);
            });
        }
    };
    // The first layout is 20 + 10 = 30 wide. Reporting 30 sets the state to 30, so the second
    // layout is 40 wide, and that size is not reported in turn.
    ViewDriver d(Growing{reports}, {400, 100});
    EXPECT_EQ(d.identifier("box").frame().width, 40);  // laid out again in the same update
    EXPECT_EQ(*reports, 1);
    EXPECT_FALSE(d.graph().needsUpdate());
    d.graph().invalidate();
    d.update();
    EXPECT_EQ(*reports, 1);  // the size it settled on is not reported again
}

namespace {
// The default is what a view reads when no view above it sets the key.
struct AccentKey {
    using Value = std::string;
    static Value defaultValue() { return "moss"; }
};
struct AccentLabel {
    View body(Context& context) const { return Text("accent " + context.environment().get<AccentKey>()); }
};
} // namespace

TEST(ViewEnvironment, CustomValuesFlowDownAndInnerOnesWin) {
    // A value applies to the stack it is set on and what is inside: the outer label has none above
    // it and reads "moss", the middle one "gold", and the innermost "teal" although it also lies
    // within "gold".
    ViewDriver d(VStack({AccentLabel{}, VStack({AccentLabel{}, VStack({AccentLabel{}}).environment<AccentKey>("teal")}).environment<AccentKey>("gold")}));
    EXPECT_TRUE(d.text("accent moss"));
    EXPECT_TRUE(d.text("accent gold"));
    EXPECT_TRUE(d.text("accent teal"));
}

TEST(ViewTree, AViewUsedTwiceGetsTwoNodesAndTwoGraphsDoNotShareOne) {
    View dot = Circle().fill(Color::black()).frame(10, 10).accessibilityIdentifier("dot");
    ViewDriver d(HStack(0, {dot, dot}), {100, 20});
    auto dots = d.findAll([](const Node& n) { return n.accessibility.identifier == std::optional<std::string>("dot"); });
    ASSERT_EQ(dots.size(), 2u);
    // Each dot is 10 wide and the spacing is 0, so the second starts 10 further on.
    EXPECT_EQ(dots[1].frame().x - dots[0].frame().x, 10);
    ViewDriver other(dot, {50, 50});
    // Centred in its window: (50 - 10) / 2 = 20 on both axes.
    EXPECT_EQ(other.identifier("dot").frame(), Rect(20, 20, 10, 10));
    // The first graph is read again after the second was laid out. It still has (20 - 10) / 2 = 5;
    // a shared node would have moved to 20.
    EXPECT_EQ(d.findAll([](const Node& n) { return n.accessibility.identifier == std::optional<std::string>("dot"); })[0].frame().y, 5);
}

} // namespace graph_test
