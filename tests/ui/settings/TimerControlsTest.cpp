// The timer settings' number control, reset button and primary button style.

#include "platform/ui/Button.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "platform/ui/ViewDriver.h"
#include "session/ControllerFixture.h"
#include "support/SnapshotSupport.h"
#include "ui/design/TimerNumberControl.h"
#include "ui/design/TimerPrimaryButtonStyle.h"
#include "ui/design/TimerSettingRow.h"
#include "ui/settings/TimerResetButton.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace timer_controls_test {

using namespace orvane;
using namespace orvane::platform::ui;
namespace keys = orvane::platform::display::keys;

namespace {

Inspected fieldOf(ViewDriver& d, std::string_view title) {
    return d.label(title).find([](const Node& n) { return std::string_view(n.kindName()) == "TextField"; });
}
// What a field shows (its text while editing, else the bound value).
std::string shownIn(ViewDriver& d, std::string_view title) { return fieldOf(d, title).accessibility().value.value_or(""); }
Inspected stepperOf(ViewDriver& d) {
    return d.root().find([](const Node& n) { return std::string_view(n.kindName()) == "Stepper"; });
}
void typeInto(ViewDriver& d, std::string_view title, std::string_view text) {
    d.tap(d.label(title));
    d.key('a', command);
    d.type(text);
    d.key(keys::returnKey);
}
void tapArrow(ViewDriver& d, bool up) {
    Rect f = stepperOf(d).frame();
    d.tap({f.maxX() - 7, f.midY() + (up ? -5 : 5)});
}

// A control over a value of its own that keeps every write.
struct Recorded {
    std::shared_ptr<std::int64_t> value;
    std::shared_ptr<std::vector<std::int64_t>> writes;
    TimerNumberControl::Range range;
    View body() const {
        auto v = value;
        auto w = writes;
        return TimerNumberControl{"Focus", Binding<std::int64_t>([v] { return *v; }, [v, w](std::int64_t x) {
                                                                     w->push_back(x);
                                                                     *v = x;
                                                                 }),
                                  range, "min"}
            .body()
            .padding(10);
    }
};

} // namespace

TEST(TimerNumberControl, ATypedNumberIsWrittenThenBroughtIntoTheRange) {
    struct Case {
        const char* typed;
        std::vector<std::int64_t> writes;
        const char* shown;
    };
    const Case cases[] = {
        // The bound is a change of its own, which the control writes once more, unchanged.
        {"500", {500, 180, 180}, "180"},
        {"0", {0, 1, 1}, "1"},
        {"42", {42, 42}, "42"},   // in range: written again unchanged
        {"25", {25}, "25"},       // the value it had: the field's write, no second one
        {"ten", {}, "25"},        // not a number: the value stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Recorded sample{std::make_shared<std::int64_t>(25), std::make_shared<std::vector<std::int64_t>>(), {1, 180}};
        ViewDriver d(sample, {300, 60});
        d.changeEnvironment([](Environment& e) { e.localeID = "en_US"; });
        typeInto(d, "Focus", c.typed);
        // The value changes outside any observed object: rebuild as an observer would, once for
        // the typed value and once for the control's own write.
        for (int i = 0; i < 2; ++i) {
            d.graph().invalidate();
            d.update();
        }
        EXPECT_EQ(*sample.writes, c.writes);
        EXPECT_EQ(shownIn(d, "Focus"), c.shown);
    }
}

TEST(TimerNumberControl, StepperStopsAtEachBound) {
    Recorded sample{std::make_shared<std::int64_t>(11), std::make_shared<std::vector<std::int64_t>>(), {1, 12}};
    ViewDriver d(sample, {300, 60});
    tapArrow(d, true);
    EXPECT_EQ(*sample.value, 12);
    sample.writes->clear();
    tapArrow(d, true);
    EXPECT_EQ(*sample.value, 12);
    EXPECT_TRUE(sample.writes->empty());
    *sample.value = 2;
    d.graph().invalidate();
    tapArrow(d, false);
    tapArrow(d, false);
    EXPECT_EQ(*sample.value, 1);
}

TEST(TimerNumberControl, IsOneTabStopWhoseUpAndDownStepTheNumberWithinTheRange) {
    Recorded sample{std::make_shared<std::int64_t>(25), std::make_shared<std::vector<std::int64_t>>(), {24, 26}};
    ViewDriver d(sample, {300, 60});
    d.update();
    ASSERT_EQ(d.graph().focusOrder().size(), 1u);
    d.tab();
    ASSERT_TRUE(fieldOf(d, "Focus").node().identity() == d.graph().focusedNode()->identity());
    struct Step {
        std::uint32_t key;
        std::int64_t value;
    };
    for (auto [key, value] : {Step{keys::up, 26}, Step{keys::up, 26}, Step{keys::down, 25}, Step{keys::down, 24}, Step{keys::down, 24}}) {
        bool atBound = *sample.value == value;
        sample.writes->clear();
        d.key(key);
        d.graph().invalidate();
        d.update();
        EXPECT_EQ(*sample.value, value);
        EXPECT_EQ(shownIn(d, "Focus"), std::to_string(value));
        // At a bound the key writes nothing, as the stepper's arrow does.
        EXPECT_EQ(sample.writes->empty(), atBound);
    }
}

TEST(TimerNumberControl, LooksLikeTheProgramsNumberField) {
    Recorded sample{std::make_shared<std::int64_t>(25), std::make_shared<std::vector<std::int64_t>>(), {1, 180}};
    ViewDriver d(sample, {300, 60});
    d.setColorScheme(ColorScheme::light);
    Inspected field = fieldOf(d, "Focus");
    EXPECT_EQ(field.font(), Font::named("Figtree-SemiBold", 14).monospacedDigit());
    EXPECT_DOUBLE_EQ(field.frame().width, 34);
    Inspected suffix = d.text("min");
    EXPECT_EQ(suffix.font(), Font::named("Figtree-Regular", 12).monospacedDigit());
    EXPECT_EQ(suffix.fill()->r, Color::hex("#55503F").resolve(ColorScheme::light).r);
    // The box: 34 high, the field's text at its trailing edge.
    Rect box = d.root().find([](const Node& n) { return n.kind() == NodeKind::shape; }).frame();
    EXPECT_DOUBLE_EQ(box.height, 34);
    EXPECT_DOUBLE_EQ(box.width, 10 + 34 + 4 + suffix.frame().width + 10);
    // The number sits at the trailing edge of its field: ink there, none at the leading edge.
    Bitmap image = d.render(1, Color::white());
    auto darkest = [&](double from, double to) {
        double least = 1;
        for (int x = static_cast<int>(from); x < static_cast<int>(to); ++x)
            for (int y = static_cast<int>(field.frame().minY()); y < static_cast<int>(field.frame().maxY()); ++y)
                least = std::min(least, image.at(x, y).r);
        return least;
    };
    EXPECT_GT(darkest(field.frame().minX(), field.frame().minX() + 10), 0.9);
    EXPECT_LT(darkest(field.frame().maxX() - 10, field.frame().maxX()), 0.5);
    EXPECT_EQ(stepperOf(d).frame().minX(), box.maxX() + 6);
}

TEST(TimerPrimaryButtonStyle, FadesWhilePressedAndMoreWhileDisabled) {
    auto button = [](bool disabled) {
        return Button("Create Preset", [] {}).buttonStyle(TimerPrimaryButtonStyle{}).disabled(disabled).padding(20);
    };
    for (bool disabled : {false, true}) {
        SCOPED_TRACE(disabled ? "disabled" : "enabled");
        ViewDriver d(button(disabled), {240, 100});
        d.setColorScheme(ColorScheme::dark);
        Inspected label = d.text("Create Preset");
        EXPECT_EQ(label.font(), Font::named("Figtree-Bold", 13));
        EXPECT_EQ(Color(*label.fill()).hexString(), "#101510");
        EXPECT_DOUBLE_EQ(label.opacity(), disabled ? 0.4 : 1);
        Point centre{label.frame().midX(), label.frame().midY()};
        d.pressPointer(centre);
        EXPECT_DOUBLE_EQ(d.text("Create Preset").opacity(), disabled ? 0.4 : 0.75);
        d.releasePointer(centre);
        EXPECT_DOUBLE_EQ(d.text("Create Preset").opacity(), disabled ? 0.4 : 1);
    }
    // The accent fill, 14 and 10 around the label, radius 12.
    ViewDriver d(button(false), {240, 100});
    d.setColorScheme(ColorScheme::light);
    Inspected label = d.text("Create Preset");
    Inspected fill = d.root().find([](const Node& n) { return n.kind() == NodeKind::shape; });
    EXPECT_EQ(Color(*fill.fill()).hexString(), "#56633F");
    EXPECT_NEAR(fill.frame().width, label.frame().width + 28, 1e-9);
    EXPECT_NEAR(fill.frame().height, label.frame().height + 20, 1e-9);
}

TEST(TimerSettingRow, LeavesAnEmptyDetailOut) {
    ViewDriver d(VStack({TimerSettingRow{"leaf", "Focus", "", Text("control")}, TimerSettingRow{"repeat", "Rounds", "Per routine.", Text("other")}}),
                 {400, 200});
    d.setColorScheme(ColorScheme::light);
    auto texts = d.findAll([](const Node& n) { return n.kind() == NodeKind::text; });
    EXPECT_EQ(texts.size(), 5u);
    EXPECT_EQ(Color(*d.text("Per routine.").fill()).hexString(), "#55503F");
    // The symbol, 12 points from the title; the control at the trailing edge.
    EXPECT_GT(d.text("Focus").frame().minX(), 16 + 12);
    EXPECT_EQ(d.text("control").frame().maxX(), 400 - 16);
}

} // namespace timer_controls_test
