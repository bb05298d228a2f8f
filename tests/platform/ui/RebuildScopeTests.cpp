#include "platform/observe/Published.h"
#include "platform/runloop/ManualRunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TimelineView.h"
#include "platform/ui/ViewDriver.h"
#include "CountingLeaf.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace rebuild_scope_test {

using namespace orvane::platform::ui;
using orvane::platform::Published;

namespace {

using Runs = std::shared_ptr<std::map<std::string, int>>;

struct LabelKey {
    using Value = std::string;
    static Value defaultValue() { return "plain"; }
};

// Shows one published value and counts the runs of its body.
struct Reader {
    std::string name;
    const Published<int>* value;
    Runs runs;
    View body(Context& context) const {
        ++(*runs)[name];
        context.observe(*value);
        return Text(name + " " + std::to_string(value->get()) + " " + context.environment().get<LabelKey>());
    }
};

// Two readers side by side, under a body that reads nothing itself.
struct Pair {
    const Published<int>* a;
    const Published<int>* b;
    Runs runs;
    View body() const {
        ++(*runs)["pair"];
        return VStack({Reader{"a", a, runs}, Reader{"b", b, runs}});
    }
};

// Reads `a` or `b`, as `useA` says.
struct Switching {
    const Published<bool>* useA;
    const Published<int>* a;
    const Published<int>* b;
    Runs runs;
    View body(Context& context) const {
        ++(*runs)["switching"];
        context.observe(*useA);
        const Published<int>& read = useA->get() ? *a : *b;
        context.observe(read);
        return Text(std::to_string(read.get()));
    }
};

// A counter whose state the test writes.
struct Counter {
    std::string name;
    std::shared_ptr<std::optional<State<int>>> handle;
    Runs runs;
    View body(Context& context) const {
        ++(*runs)[name];
        auto count = context.state<int>(0);
        *handle = count;
        return Text(name + " " + std::to_string(*count));
    }
};

// Hands what it read to a child view that reads nothing itself.
struct Caption {
    std::string text;
    Runs runs;
    View body() const {
        ++(*runs)["caption"];
        return Text(text);
    }
};
struct Captioned {
    const Published<int>* value;
    Runs runs;
    View body(Context& context) const {
        ++(*runs)["captioned"];
        context.observe(*value);
        return Caption{"caption " + std::to_string(value->get()), runs};
    }
};

struct RebuildScope : ::testing::Test {
    Published<int> a{1};
    Published<int> b{2};
    Runs runs = std::make_shared<std::map<std::string, int>>();
};

} // namespace

TEST_F(RebuildScope, AChangeRunsOnlyTheBodiesThatReadIt) {
    ViewDriver d(Pair{&a, &b, runs});
    d.update();
    runs->clear();

    a.set(10);
    EXPECT_TRUE(d.text("a 10 plain"));
    EXPECT_TRUE(d.text("b 2 plain"));
    EXPECT_EQ(*runs, (std::map<std::string, int>{{"a", 1}}));

    // A view taken again as it was keeps watching what it read.
    b.set(20);
    a.set(11);
    EXPECT_TRUE(d.text("a 11 plain"));
    EXPECT_TRUE(d.text("b 20 plain"));
    EXPECT_EQ(*runs, (std::map<std::string, int>{{"a", 2}, {"b", 1}}));
}

TEST_F(RebuildScope, AViewThatStoppedReadingAValueIsNotRunForIt) {
    Published<bool> useA{true};
    ViewDriver d(Switching{&useA, &a, &b, runs});
    EXPECT_TRUE(d.text("1"));
    useA.set(false);
    EXPECT_TRUE(d.text("2"));
    runs->clear();

    a.set(10);
    EXPECT_FALSE(d.graph().needsUpdate());
    d.update();
    EXPECT_TRUE(runs->empty());

    b.set(20);
    EXPECT_TRUE(d.text("20"));
    EXPECT_EQ((*runs)["switching"], 1);
}

TEST_F(RebuildScope, EnvironmentChangesReachEveryView) {
    ViewDriver d(Pair{&a, &b, runs});
    d.update();
    runs->clear();
    d.changeEnvironment([](Environment& e) { e.set<LabelKey>("fancy"); });
    EXPECT_TRUE(d.text("a 1 fancy"));
    EXPECT_TRUE(d.text("b 2 fancy"));
    EXPECT_EQ(*runs, (std::map<std::string, int>{{"a", 1}, {"b", 1}, {"pair", 1}}));
}

TEST_F(RebuildScope, AStateWriteRunsOnlyItsOwnView) {
    auto first = std::make_shared<std::optional<State<int>>>();
    auto second = std::make_shared<std::optional<State<int>>>();
    ViewDriver d(VStack({Counter{"first", first, runs}, Counter{"second", second, runs}}));
    d.update();
    runs->clear();
    (*first)->set(5);
    EXPECT_TRUE(d.text("first 5"));
    EXPECT_TRUE(d.text("second 0"));
    EXPECT_EQ(*runs, (std::map<std::string, int>{{"first", 1}}));
}

TEST_F(RebuildScope, AViewArrivingWithANewValueRunsThoughItReadsNothing) {
    ViewDriver d(Captioned{&a, runs});
    EXPECT_TRUE(d.text("caption 1"));
    runs->clear();
    a.set(7);
    EXPECT_TRUE(d.text("caption 7"));
    EXPECT_EQ(*runs, (std::map<std::string, int>{{"caption", 1}, {"captioned", 1}}));
}

TEST_F(RebuildScope, AViewRunAgainTakesTheLayoutItsNewSizeNeeds) {
    ViewDriver d(HStack(VerticalAlignment::center, 0, {Reader{"a", &a, runs}, Text("after")}), Size{600, 100});
    double before = d.text("after").frame().x;
    double width = d.text("a 1 plain").frame().width;
    a.set(123456789);
    auto grown = d.text("a 123456789 plain");
    ASSERT_TRUE(grown);
    EXPECT_GT(grown.frame().width, width);
    // The stack is centred: the text after it moves by half of what the reader grew, and stays
    // just after it.
    EXPECT_NEAR(d.text("after").frame().x, before + (grown.frame().width - width) / 2, 0.5);
    EXPECT_NEAR(d.text("after").frame().x, grown.frame().maxX(), 0.5);
}

// A view whose content holds a counter of its own, an appearance, a task and a published value
// it reads only through that content's body.
struct Kept {
    std::shared_ptr<std::optional<State<int>>> inner;
    std::shared_ptr<orvane::platform::ui::TaskToken> token;
    const Published<int>* value;
    Runs runs;
    View body() const {
        ++(*runs)["kept"];
        auto shared = runs;
        auto held = token;
        return VStack({Counter{"inner", inner, runs}, Reader{"reader", value, runs}})
            .onAppear([shared] { ++(*shared)["appeared"]; })
            .onDisappear([shared] { ++(*shared)["disappeared"]; })
            .task([held](orvane::platform::ui::TaskToken t) { *held = t; });
    }
};

// Shows `Kept` while its own state says so, beside a counter the test writes.
struct KeptBeside {
    std::shared_ptr<std::optional<State<int>>> other;
    std::shared_ptr<std::optional<State<bool>>> shows;
    Kept kept;
    View body(Context& context) const {
        auto showing = context.state<bool>(true);
        *shows = showing;
        if (!*showing) return VStack({Counter{"other", other, runs()}});
        return VStack({Counter{"other", other, runs()}, kept});
    }
    const Runs& runs() const { return kept.runs; }
};

TEST_F(RebuildScope, AViewLeftAsItWasKeepsItsStateTasksAndReadsUntilItLeaves) {
    auto other = std::make_shared<std::optional<State<int>>>();
    auto shows = std::make_shared<std::optional<State<bool>>>();
    auto inner = std::make_shared<std::optional<State<int>>>();
    auto token = std::make_shared<orvane::platform::ui::TaskToken>();
    ViewDriver d(KeptBeside{other, shows, Kept{inner, token, &a, runs}});
    d.update();
    (*inner)->set(3);
    EXPECT_TRUE(d.text("inner 3"));
    const Node* innerText = &d.text("inner 3").node();
    runs->clear();

    // Changes beside it leave it, and all it made, as it was.
    for (int i = 1; i <= 3; ++i) {
        (*other)->set(i);
        EXPECT_TRUE(d.text("other " + std::to_string(i)));
    }
    EXPECT_EQ(*runs, (std::map<std::string, int>{{"other", 3}}));
    EXPECT_EQ(&d.text("inner 3").node(), innerText);
    EXPECT_FALSE(token->isCancelled());
    // What its content reads and holds still reaches it.
    a.set(8);
    EXPECT_TRUE(d.text("reader 8 plain"));
    (*inner)->set(4);
    EXPECT_TRUE(d.text("inner 4"));
    EXPECT_EQ(*runs, (std::map<std::string, int>{{"other", 3}, {"reader", 1}, {"inner", 1}}));

    // Gone, it disappears, its task ends and its state goes with it.
    (*shows)->set(false);
    d.update();
    EXPECT_EQ((*runs)["disappeared"], 1);
    EXPECT_TRUE(token->isCancelled());
    (*shows)->set(true);
    EXPECT_TRUE(d.text("inner 0"));
    EXPECT_EQ((*runs)["appeared"], 1);
}

// A page of readers with a button, a menu, a field and a ticking clock among them.
struct Page {
    const Published<int>* a;
    const Published<int>* b;
    Runs runs;
    std::shared_ptr<std::string> typed = std::make_shared<std::string>();
    View body() const {
        ++(*runs)["page"];
        auto shared = runs;
        auto typedText = typed;
        return VStack({Reader{"a", a, runs}, Reader{"b", b, runs}, Button("Go", [] {}),
                       Menu(Text("More"), {MenuItem::button("One", [] {})}),
                       TextField("Name", Binding<std::string>([typedText] { return *typedText; }, [typedText](std::string v) { *typedText = v; })),
                       TimelineView(60, [shared](orvane::platform::Date) {
                           ++(*shared)["tick"];
                           return Text("clock");
                       })});
    }
};

TEST_F(RebuildScope, PointerFocusMenusAndTicksRunNoBodyTheyDoNotChange) {
    orvane::platform::ManualRunLoop loop;
    ViewDriver d(Page{&a, &b, runs}, {400, 300}, Environment{}.withRunLoop(loop));
    d.update();
    auto bodies = [&] { return d.graph().bodiesRun(); };
    auto button = d.label("Go");
    std::uint64_t before = bodies();
    runs->clear();
    // The pointer entering and leaving a button, and a press on it, show on the button alone.
    d.hover({button.frame().midX(), button.frame().midY()});
    d.update();
    d.hover({1, 299});
    d.update();
    d.pressPointer({button.frame().midX(), button.frame().midY()});
    d.update();
    EXPECT_EQ(bodies(), before);
    d.releasePointer({button.frame().midX(), button.frame().midY()});
    // The window losing and taking the keyboard, and a field taking the focus.
    before = bodies();
    d.setWindowFocused(false);
    d.update();
    d.setWindowFocused(true);
    d.update();
    d.tap(d.root().find([](const Node& n) { return std::string(n.kindName()) == "TextField"; }));
    d.update();
    EXPECT_EQ(bodies(), before);
    // Opening the menu runs only the menu's own panel.
    runs->clear();
    d.tap(d.text("More"));
    d.update();
    ASSERT_EQ(d.presentations().size(), 1u);
    EXPECT_EQ(runs->count("page") + runs->count("a") + runs->count("b"), 0u);
    d.key(orvane::platform::display::keys::escape);
    d.update();
    // A tick of the clock makes the timeline's content anew, and nothing else.
    runs->clear();
    loop.advance(60);
    d.update();
    EXPECT_EQ(*runs, (std::map<std::string, int>{{"tick", 1}}));
}

namespace {
// A clock beside a part its body makes: a label, a leaf and a button, kept whole or not.
struct Card {
    const Published<int>* tick;
    const Published<int>* label;
    std::shared_ptr<orvane::testing::LeafCounts> counts;
    std::shared_ptr<int> pressed;
    bool kept;
    View body(Context& context) const {
        context.observe(*label);
        auto taps = pressed;
        View part = HStack({Text("label " + std::to_string(label->get())), View(std::make_shared<orvane::testing::CountingLeaf>(counts)),
                            Button("Press", [taps] { ++*taps; })});
        return VStack({Reader{"clock", tick, std::make_shared<std::map<std::string, int>>()}, kept ? keptWhole(part) : part});
    }
};
} // namespace

// A part kept whole is not resolved again while the clock beside it ticks; it still answers the
// pointer, and it is made anew with its body.
TEST_F(RebuildScope, APartKeptWholeIsPassedByWhileTheClockBesideItTicks) {
    for (bool kept : {true, false}) {
        SCOPED_TRACE(kept ? "kept whole" : "not kept whole");
        Published<int> label{1};
        auto counts = std::make_shared<orvane::testing::LeafCounts>();
        auto pressed = std::make_shared<int>(0);
        ViewDriver d(Card{&a, &label, counts, pressed, kept});
        d.update();
        const int before = counts->resolved;
        for (int tick : {2, 3, 4}) {
            a.set(tick);
            EXPECT_TRUE(d.text("clock " + std::to_string(tick) + " plain"));
        }
        EXPECT_EQ(counts->resolved - before, kept ? 0 : 3);
        d.tap(d.text("Press"));
        EXPECT_EQ(*pressed, 1);
        label.set(2);
        EXPECT_TRUE(d.text("label 2"));
        EXPECT_GT(counts->resolved, before);
    }
}

} // namespace rebuild_scope_test
