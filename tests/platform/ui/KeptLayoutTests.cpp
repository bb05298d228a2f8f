#include "platform/observe/Published.h"
#include "platform/runloop/ManualRunLoop.h"
#include "platform/ui/UI.h"
#include "platform/ui/ViewDriver.h"
#include "CountingLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kept_layout_test {

using namespace orvane::platform::ui;
using orvane::platform::Published;

namespace {

// What the page shows: a clock that ticks, a row that comes and goes, and a part made anew in
// one of several faces.
struct Model {
    Published<std::string> clock{"12:00"};
    Published<bool> extra{false};
    Published<int> face{0};
    // The clock in tabular figures, every digit as wide as the others.
    bool tabular = false;
};

struct Clock {
    const Published<std::string>* value;
    bool tabular = false;
    View body(Context& context) const {
        context.observe(*value);
        if (tabular) return Text(value->get()).monospacedDigit();
        return Text(value->get());
    }
};

struct ExtraRow {
    const Published<bool>* shown;
    View body(Context& context) const {
        context.observe(*shown);
        if (!shown->get()) return View();
        return VStack(HorizontalAlignment::leading, 2, {Text("An extra row"), Text("with a second line")});
    }
};

// Faces that answer the row around them alike in one way and not in another: the same box with
// its baseline elsewhere; the same wrapping text with a higher priority.
struct Face {
    const Published<int>* face;
    View body(Context& context) const {
        context.observe(*face);
        switch (face->get()) {
        case 1: return Text("Ag").font(Font::system(24)).frame(40, 40);
        case 2: return Text("A face that wraps beside the smaller text");
        case 3: return Text("A face that wraps beside the smaller text").layoutPriority(1);
        default: return Text("Ag").font(Font::system(10)).frame(40, 40);
        }
    }
};

using CountingLayout = orvane::testing::CountingLayout;

// Most of the page reads nothing: the clock sits deep in a row beside a paragraph that wraps in
// what the clock leaves it, over a part that only a counting layout holds.
View page(Model& model, std::shared_ptr<CountingLayout> counting = std::make_shared<CountingLayout>()) {
    return VStack(HorizontalAlignment::leading, 6,
                  {
                      Text("Heading").font(Font::system(20)),
                      HStack(VerticalAlignment::top, 0,
                             {
                                 VStack({View(Clock{&model.clock, model.tabular}).padding(4)}).background(Rectangle().fill(Color::black())),
                                 Text("A paragraph beside the clock that wraps in whatever width the clock leaves it."),
                             })
                          .frame({.minHeight = 90, .maxHeight = 90, .alignment = Alignment::topLeading()}),
                      VStack(HorizontalAlignment::leading, 0, {Text("Above the extra row"), ExtraRow{&model.extra}, Text("Below it")}),
                      CustomLayout(counting, {Text("Held by a counting layout"), Text("and its second line").padding(3)}).frame(200, 40),
                      HStack(VerticalAlignment::firstTextBaseline, 4,
                             {Text("Big").font(Font::system(40)), View(Face{&model.face}).padding(2),
                              Text("A smaller text beside").font(Font::system(10))}),
                      Text("Last"),
                  })
        .padding(10)
        .frame({.maxWidth = infinity, .maxHeight = infinity, .alignment = Alignment::topLeading()});
}

// The frames and texts of the whole tree, as the driver lists them.
std::string layoutOf(ViewDriver& d) {
    d.update();
    return d.dump();
}

} // namespace

// After each kind of change the live graph, which keeps what did not change, lays the page out
// exactly as a graph built afresh in the changed state does.
TEST(KeptLayout, EveryChangeLaysOutAsAFreshBuildWould) {
    struct Case {
        const char* name;
        std::function<void(Model&, ViewDriver&)> change;
        Size size = {360, 400};
        std::function<void(Environment&)> environment = [](Environment&) {};
        // Whether the page ends up other than it began.
        bool moves = true;
        bool tabularClock = false;
    };
    const std::vector<Case> cases = {
        {"a longer clock squeezes the paragraph beside it", [](Model& m, ViewDriver&) { m.clock.set("12:00:00 and a much longer clock"); }},
        {"a shorter clock gives the paragraph room again",
         [](Model& m, ViewDriver& d) {
             m.clock.set("12:00:00 and a much longer clock");
             d.update();
             m.clock.set("1");
         }},
        {"a row added moves what is below it", [](Model& m, ViewDriver&) { m.extra.set(true); }},
        {"a clock's digits change at the same width", [](Model& m, ViewDriver&) { m.clock.set("12:01"); }},
        {"a clock's digits turn to narrower ones", [](Model& m, ViewDriver&) { m.clock.set("11:11"); }},
        {"a tabular clock's digits turn", [](Model& m, ViewDriver&) { m.clock.set("19:58"); }, {360, 400}, [](Environment&) {}, true, true},
        {"a tabular clock turns in a narrow window where it wraps",
         [](Model& m, ViewDriver& d) {
             d.setSize({44, 400});
             d.update();
             m.clock.set("18:47");
         },
         {44, 400}, [](Environment&) {}, true, true},
        {"a tabular clock turns as its text grows",
         [](Model& m, ViewDriver& d) {
             d.changeEnvironment([](Environment& e) { e.font = Font::system(19); });
             m.clock.set("10:01");
         },
         {360, 400}, [](Environment& e) { e.font = Font::system(19); }, true, true},
        {"a tabular clock's separator changes", [](Model& m, ViewDriver&) { m.clock.set("12.00"); }, {360, 400}, [](Environment&) {}, true, true},
        {"a face of the same size with its baseline elsewhere moves the row", [](Model& m, ViewDriver&) { m.face.set(1); }},
        {"a face that takes priority squeezes its neighbour",
         [](Model& m, ViewDriver& d) {
             m.face.set(2);
             d.update();
             m.face.set(3);
         }},
        {"a row removed moves it back",
         [](Model& m, ViewDriver& d) {
             m.extra.set(true);
             d.update();
             m.extra.set(false);
         },
         {360, 400}, [](Environment&) {}, false},
        {"a narrower window wraps the kept texts again", [](Model&, ViewDriver& d) { d.setSize({220, 400}); }, {220, 400}},
        {"a larger text size reaches the kept texts",
         [](Model&, ViewDriver& d) { d.changeEnvironment([](Environment& e) { e.font = Font::system(19); }); }, {360, 400},
         [](Environment& e) { e.font = Font::system(19); }},
        {"a line limit reaches the kept texts",
         [](Model&, ViewDriver& d) { d.changeEnvironment([](Environment& e) { e.lineLimit = 1; }); }, {360, 400},
         [](Environment& e) { e.lineLimit = 1; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Model live;
        live.tabular = c.tabularClock;
        ViewDriver d(page(live), {360, 400});
        const std::string before = layoutOf(d);
        c.change(live, d);
        const std::string changed = layoutOf(d);
        EXPECT_EQ(changed != before, c.moves);

        Environment environment;
        c.environment(environment);
        ViewDriver fresh(page(live), c.size, environment);
        EXPECT_EQ(changed, layoutOf(fresh));
    }
}

TEST(KeptLayout, AChangeElsewhereNeitherMeasuresNorPlacesAnUnchangedPartAgain) {
    Model model;
    auto counting = std::make_shared<CountingLayout>();
    ViewDriver d(page(model, counting), {360, 400});
    const double paragraphWidth = d.text("A paragraph beside the clock that wraps in whatever width the clock leaves it.").frame().width;
    const int measured = counting->measured, placed = counting->placed;

    // The clock's row keeps its height: what is below it stays where it was.
    model.clock.set("12:00:00 and a much longer clock");
    d.update();
    EXPECT_LT(d.text("A paragraph beside the clock that wraps in whatever width the clock leaves it.").frame().width, paragraphWidth);
    EXPECT_EQ(counting->measured, measured);
    EXPECT_EQ(counting->placed, placed);

    // Moved down by a row added above it, it is placed again at its kept size.
    const double y = d.text("Held by a counting layout").frame().y;
    model.extra.set(true);
    d.update();
    EXPECT_GT(d.text("Held by a counting layout").frame().y, y);
    EXPECT_EQ(counting->measured, measured);
    EXPECT_GT(counting->placed, placed);

    // A change of the environment reaches it.
    d.changeEnvironment([](Environment& e) { e.font = Font::system(19); });
    d.update();
    EXPECT_GT(counting->measured, measured);
}

// A clock whose new text measures as the old one did leaves the sizes around it standing: only
// its own text is measured again; one that grows lays out what it touches.
TEST(KeptLayout, AClockThatKeepsItsSizeMeasuresOnlyItsOwnText) {
    struct TabularClock {
        const Published<std::string>* value;
        View body(Context& context) const {
            context.observe(*value);
            return Text(value->get()).font(Font::system(13).monospacedDigit());
        }
    };
    Published<std::string> clock{"12:00"};
    auto counting = std::make_shared<CountingLayout>();
    ViewDriver d(VStack({Text("Heading"), CustomLayout(counting, {View(TabularClock{&clock}).padding(4), Text("Beside it")})}), {300, 200});
    const Rect beside = d.text("Beside it").frame();
    const int measured = counting->measured, placed = counting->placed;

    for (const char* tick : {"12:01", "12:11", "19:58"}) {
        clock.set(tick);
        d.update();
        EXPECT_TRUE(d.text(tick)) << tick;
    }
    EXPECT_EQ(counting->measured, measured);
    EXPECT_GT(counting->placed, placed) << "the new text is placed";
    EXPECT_EQ(d.text("Beside it").frame(), beside);

    clock.set("12:00:00");
    d.update();
    EXPECT_GT(counting->measured, measured);
}

// A field sized by what it shows, beside a text it squeezes, under the clock. Its text is read
// through a binding nothing observes, so no build of its own follows a change: its kept size
// still follows the text changed from outside and what is typed, as a fresh build shows it.
TEST(KeptLayout, AFieldSizedByItsTextFollowsWhatItShows) {
    Model model;
    auto name = Binding<std::string>::variable("Ada");
    auto content = [&] {
        return VStack(HorizontalAlignment::leading, 4,
                      {Clock{&model.clock},
                       HStack(VerticalAlignment::top, 0,
                              {TextField("Name", name).fixedSize().accessibilityLabel("Name"),
                               Text("A text beside the field that wraps in what the field leaves it.")}),
                       Text("Last")})
            .frame({.maxWidth = infinity, .maxHeight = infinity, .alignment = Alignment::topLeading()});
    };
    ViewDriver d(content(), {300, 300});
    auto fieldWidth = [&] { return d.accessibilityElement("Name").frame.width; };
    const double narrow = fieldWidth();
    auto matchesAFreshBuild = [&] {
        const std::string live = layoutOf(d);
        ViewDriver fresh(content(), {300, 300});
        return live == layoutOf(fresh);
    };

    // Changed from outside, shown at the next tick: the field grows and squeezes the text beside it.
    name.set("Ada Lovelace");
    model.clock.set("12:00:01");
    d.update();
    EXPECT_GT(fieldWidth(), narrow);
    EXPECT_TRUE(matchesAFreshBuild());

    // Typed into, with ticks between the keys: it grows with every key.
    const Rect field = d.accessibilityElement("Name").frame;
    d.tap({field.midX(), field.midY()});
    d.key(orvane::platform::display::keys::end);
    double before = fieldWidth();
    for (const char* typed : {" B", "yron", " King"}) {
        d.type(typed);
        d.update();
        EXPECT_GT(fieldWidth(), before) << typed;
        model.clock.set(std::string("12:00:0") + typed);
        d.update();
        EXPECT_GT(fieldWidth(), before) << typed << ", after a tick";
        before = fieldWidth();
    }

    // Left with what was typed: it lays out as a fresh build showing that text.
    d.tab();
    d.update();
    EXPECT_EQ(name.get(), "Ada Lovelace Byron King");
    model.clock.set("12:00:09");
    EXPECT_TRUE(matchesAFreshBuild());
}

// Controls make their look from their state: with nothing of it changed, what their labels hold
// is kept, and views in the labels do not run again for a change elsewhere.
TEST(KeptLayout, ControlsKeepTheirLabelsWhileTheirLookStays) {
    struct Probe {
        std::shared_ptr<std::map<std::string, int>> runs;
        std::string name;
        View body() const {
            ++(*runs)[name];
            return Text(name);
        }
    };
    Model model;
    auto runs = std::make_shared<std::map<std::string, int>>();
    auto isOn = Binding<bool>::variable(false);
    bool pressed = false;
    View content = VStack({
        Clock{&model.clock},
        Button(Probe{runs, "button label"}, [&] { pressed = true; }),
        Toggle(HStack({Probe{runs, "toggle label"}}), isOn),
        Menu(Probe{runs, "menu label"}, {MenuItem{.title = "One"}}),
        Picker("Picker", {PickerItem{.title = "Left"}, PickerItem{.title = "Right"}}, 0, [](int) {}),
        ScrollViewReader([runs](ScrollViewProxy) { return ScrollView(View(Probe{runs, "scrolled"})).frame(200, 40); }),
    });
    ViewDriver d(content, {400, 400});
    d.update();
    runs->clear();
    const std::string before = d.dump();

    model.clock.set("12:34");
    EXPECT_TRUE(d.text("12:34"));
    EXPECT_TRUE(runs->empty()) << runs->size();

    // Their look still follows their state.
    d.tap(d.text("toggle label"));
    EXPECT_TRUE(isOn.get());
    d.tap(d.text("button label"));
    EXPECT_TRUE(pressed);
    EXPECT_NE(d.dump(), before);
}

// A scroll view sizes itself by its content and what it is offered, whatever its offset: a clock
// that ticks elsewhere measures nothing around it, and a scroll moves its content, lays out
// nothing again, and still shows its indicators until they fade.
TEST(KeptLayout, AScrollViewKeepsTheSizesAroundItWhileItTicksOrScrolls) {
    orvane::platform::ManualRunLoop loop;
    Published<std::string> clock{"12:00"};
    std::vector<View> tiles;
    for (int i = 0; i < 10; ++i) tiles.push_back(Text("Tile " + std::to_string(i)).frame(50, 20));
    auto counting = std::make_shared<CountingLayout>();
    View strip = ScrollView(Axis::horizontal, HStack(0, ViewList(tiles))).scrollIndicators(ScrollIndicatorVisibility::automatic).frame(200, 40);
    ViewDriver d(VStack(HorizontalAlignment::leading, 0, {Clock{&clock}, CustomLayout(counting, {strip})}), {200, 100},
                 Environment{}.withRunLoop(loop));
    d.update();
    const int measured = counting->measured;

    for (const char* tick : {"12:01", "12:02", "12:03"}) {
        clock.set(tick);
        d.update();
    }
    EXPECT_EQ(counting->measured, measured) << "a tick beside the scroll view";

    const Rect tile = d.text("Tile 0").frame();
    ASSERT_TRUE(d.scroll({100, tile.midY()}, 0, -30));
    d.update();
    EXPECT_EQ(d.text("Tile 0").frame().x, tile.x - 30);
    EXPECT_EQ(counting->measured, measured) << "a scroll";

    // The indicator runs along the strip's bottom edge, below the tiles, until it fades.
    const Rect frame = d.root().find([](const Node& n) { return std::string_view(n.kindName()) == "ScrollView"; }).frame();
    auto indicatorShows = [&] {
        const Bitmap drawn = d.render(1, Color::white());
        for (int x = static_cast<int>(frame.x) + 1; x < static_cast<int>(frame.maxX()) - 1; ++x)
            if (drawn.at(x, static_cast<int>(frame.maxY()) - 4).r < 0.9) return true;
        return false;
    };
    EXPECT_TRUE(indicatorShows());
    d.advance(2);
    EXPECT_FALSE(indicatorShows());
}

} // namespace kept_layout_test
