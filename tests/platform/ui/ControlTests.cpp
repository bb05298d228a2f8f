/*
 * Works the controls as a user would, by pointer, keyboard and accessibility action, and checks
 * the bound value, what a screen reader is told and what is drawn. Values live in shared pointers
 * that bound() wraps in a Binding, so a test can read what a control wrote. A test that changes
 * such a value itself calls d.graph().invalidate() next. Steps within a test depend on the focus,
 * value and open menu left by earlier ones, so their order matters. KeptImage serves the repaint
 * tests, which compare partial redraws with a full one.
 */
#include "platform/foundation/Calendar.h"
#include "platform/ui/Button.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/Link.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Picker.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/Shape.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Stepper.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/ViewDriver.h"
#include "platform/ui/detail/GraphState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace control_test {

using namespace orvane::platform::ui;
namespace platform = orvane::platform;
namespace keys = orvane::platform::display::keys;

namespace {

// The setter only stores the value and tells no view about it. That is enough for a control's own
// writes here; a test that writes through the pointer has to invalidate the graph before it looks
// again.
template <class T> Binding<T> bound(const std::shared_ptr<T>& value) {
    return Binding<T>([value] { return *value; }, [value](T v) { *value = std::move(v); });
}

} // namespace

TEST(Toggles, FlipByClickSpaceAndShortcutAndReadAsToggles) {
    for (ToggleStyle style : {ToggleStyle::switchStyle, ToggleStyle::checkbox}) {
        auto on = std::make_shared<bool>(false);
        // A fresh value and driver for each style, so both go through the same run: click on,
        // space off, shortcut on, accessibility action off.
        ViewDriver d(Toggle("Reduce motion", bound(on)).keyboardShortcut(KeyEquivalent::character('m'), command).toggleStyle(style), {300, 80});
        d.tap(d.label("Reduce motion"));
        EXPECT_TRUE(*on);
        // Space goes to the control with the focus, so Tab has to come first.
        d.tab();
        d.key(keys::space);
        EXPECT_FALSE(*on);
        d.key('m', command);
        EXPECT_TRUE(*on);
        auto e = d.accessibilityElement("Reduce motion");
        EXPECT_TRUE(e.has(AccessibilityTrait::toggle));
        EXPECT_EQ(e.value, "on");
        EXPECT_TRUE(d.accessibilityActivate(e));
        EXPECT_FALSE(*on);
    }
}

TEST(Steppers, StepWithinTheRangeAndGreyTheArrowAtEachBound) {
    auto value = std::make_shared<int>(2);
    struct Sample {
        std::shared_ptr<int> value;
        View body() const { return Stepper("Repeats", bound(value), 1, 3); }
    };
    ViewDriver d(Sample{value}, {200, 60});
    Rect f = d.label("Repeats").frame();
    // The arrows stand at the trailing edge, one above the other: 7 points in, and 5 above or
    // below the middle, hits one of them.
    Point up{f.maxX() - 7, f.midY() - 5}, down{f.maxX() - 7, f.midY() + 5};
    d.tap(up);
    EXPECT_EQ(*value, 3);
    d.tap(up);  // at the upper bound the up arrow does nothing
    EXPECT_EQ(*value, 3);
    d.tab();
    // From 3 the presses give 2 and 1, and the last one stays at the lower bound.
    d.key(keys::down);
    d.key(keys::down);
    d.key(keys::down);
    EXPECT_EQ(*value, 1);
    auto e = d.accessibilityElement("Repeats");
    EXPECT_EQ(e.value, "1");
    EXPECT_TRUE(e.has(AccessibilityTrait::adjustable));
    EXPECT_TRUE(d.accessibilityAdjust(e, AccessibilityAdjustment::increment));
    EXPECT_EQ(*value, 2);
    // A value outside the range is brought inside by the first step.
    *value = 40;
    // The 40 was written past the control, so the view must be built again before the tap sees it.
    d.graph().invalidate();
    d.tap(down);
    // One step down from 40 would be 39, which is held to the upper bound.
    EXPECT_EQ(*value, 3);
}

namespace {
// A stepper under a clock, with handles on the clock and on whether the stepper is enabled.
struct ClockAndStepper {
    std::shared_ptr<int> value;
    // The states exist only once body() has run, hence the optional; the shared pointer lets the
    // driver's copy of the view hand them back to the test. Using either before the first update
    // would read an empty optional.
    std::shared_ptr<std::optional<State<int>>> seconds;
    std::shared_ptr<std::optional<State<bool>>> enabled;
    View body(Context& context) const {
        auto s = context.state<int>(0);
        auto e = context.state<bool>(true);
        *seconds = s;
        *enabled = e;
        // Only the text reads the seconds. A tick turns "0:10" into "0:11" and leaves the
        // stepper's look as it was, which the damage has to reflect.
        return VStack(8, {Text("0:" + std::to_string(10 + *s)), Stepper("Repeats", bound(value), 1, 3).disabled(!*e)}).padding(10);
    }
};

// The image a window keeps: after each update only the damaged areas (on whole pixels) are
// cleared and drawn again.
struct KeptImage {
    Bitmap image;
    // Returns the areas drawn again; none means the whole image.
    std::optional<std::vector<Rect>> catchUp(ViewDriver& d) {
        // The order matters: the update works out what changed, the damage taken then covers it,
        // and the render shows the same state.
        d.update();
        auto damage = d.graph().takeDamage();
        Bitmap whole = d.render();
        // The first call finds no image yet and takes the whole, whatever the damage says; later
        // calls do so only when the graph gives no list of areas.
        if (!damage || image.pixels.empty()) {
            image = whole;
            return std::nullopt;
        }
        // Rounded outwards to whole pixels and cut to the image: an area from 10.3 to 20.6 copies
        // the pixels 10 to 20, with x1 = 21 left out.
        for (const Rect& r : *damage) {
            int x0 = std::max(0, int(std::floor(r.x))), y0 = std::max(0, int(std::floor(r.y)));
            int x1 = std::min(whole.width, int(std::ceil(r.maxX()))), y1 = std::min(whole.height, int(std::ceil(r.maxY())));
            // Copying from the full drawing stands for clearing and drawing again. Both images are
            // indexed with the same width, so the window must keep its size between calls.
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) image.pixels[y * whole.width + x] = whole.pixels[y * whole.width + x];
        }
        return damage;
    }
    // Counts the pixels that a repaint missed; 0 means the damage covered each visible change.
    // Needs a catchUp() before it, since it reads the kept image at each index of the full one.
    int differingFrom(ViewDriver& d) const {
        Bitmap whole = d.render();
        int differing = 0;
        for (std::size_t i = 0; i < whole.pixels.size(); ++i) differing += whole.pixels[i] != image.pixels[i];
        return differing;
    }
};
} // namespace

TEST(Steppers, RepaintWhenTheirLookChangesAndOnlyThen) {
    auto value = std::make_shared<int>(2);
    auto seconds = std::make_shared<std::optional<State<int>>>();
    auto enabled = std::make_shared<std::optional<State<bool>>>();
    ViewDriver d(ClockAndStepper{value, seconds, enabled}, {200, 80});
    KeptImage kept;
    // Takes the opening image, so that the next damage holds the clock's change alone.
    kept.catchUp(d);
    Rect f = d.label("Repeats").frame();
    // The strip 15 points wide at the trailing edge, where the arrows are drawn.
    Rect arrows(f.maxX() - 15, f.y, 15, f.height);
    Point up{f.maxX() - 7, f.midY() - 5};

    // The clock ticks: the stepper is no part of the damage.
    (*seconds)->set(1);
    auto damage = kept.catchUp(d);
    // Without a list the whole window would be drawn again, and the loop below would have nothing
    // to look at, so the test stops here.
    ASSERT_TRUE(damage);
    EXPECT_FALSE(damage->empty());
    for (const Rect& r : *damage) EXPECT_TRUE(r.intersection(arrows).isEmpty()) << r.x << "," << r.y << " " << r.width << "×" << r.height;
    EXPECT_EQ(kept.differingFrom(d), 0);

    // Each change of its look shows in the kept image as in a drawing from scratch.
    const std::vector<std::pair<const char*, std::function<void()>>> changes{
        {"up arrow held", [&] { d.pressPointer(up); }},
        {"released: at the upper bound", [&] { d.releasePointer(up); }},
        {"focused with the keyboard", [&] { d.tab(); }},
        {"window in the background", [&] { d.setWindowFocused(false); }},
        {"window in front again", [&] { d.setWindowFocused(true); }},
        {"disabled", [&] { (*enabled)->set(false); }},
        {"enabled", [&] { (*enabled)->set(true); }},
        {"dark", [&] { d.setColorScheme(ColorScheme::dark); }},
    };
    // Run in the order listed, since each change starts from the look the last one left: the
    // release ends the press and takes the value from 2 to the bound at 3, and the window goes to
    // the back while the stepper has the focus. The index of failure is the text beside each
    // change.
    for (const auto& [what, change] : changes) {
        change();
        kept.catchUp(d);
        EXPECT_EQ(kept.differingFrom(d), 0) << what;
    }
    // The single press made one step; focus, window and appearance changes left the value alone.
    EXPECT_EQ(*value, 3);
}

namespace {
// A slider at its lower end and a switch under a clock, with a handle on the clock.
struct ClockSliderAndSwitch {
    std::shared_ptr<double> level;
    std::shared_ptr<std::optional<State<int>>> seconds;
    // Has a default, so the test can build the struct from the level and the clock handle alone.
    std::shared_ptr<bool> on = std::make_shared<bool>(false);
    View body(Context& context) const {
        auto s = context.state<int>(0);
        *seconds = s;
        // The clock stands above both controls in one stack, so its tick is a change next to a
        // focus ring that must survive it.
        return VStack(8, {Text("0:" + std::to_string(10 + *s)), Slider(bound(level), 0, 1).frame({.width = 120}).accessibilityLabel("Volume"),
                          Toggle("Chime", bound(on)).toggleStyle(ToggleStyle::switchStyle)})
            .padding(10);
    }
};
} // namespace

TEST(FocusRings, OfASliderAndASwitchComeAndGoWholeInAKeptImage) {
    auto level = std::make_shared<double>(0);
    auto seconds = std::make_shared<std::optional<State<int>>>();
    ViewDriver d(ClockSliderAndSwitch{level, seconds}, {200, 110});
    KeptImage kept;
    kept.catchUp(d);
    // The first Tab focuses the slider, so the right arrow moves its knob; the second goes on to
    // the switch, and the slider's ring has to vanish as the switch's appears.
    const std::vector<std::pair<const char*, std::function<void()>>> changes{
        {"focused with the keyboard", [&] { d.tab(); }},
        {"window in the background", [&] { d.setWindowFocused(false); }},
        {"window in front again", [&] { d.setWindowFocused(true); }},
        {"moved up with the keyboard", [&] { d.key(keys::right); }},
        {"the clock ticks", [&] { (*seconds)->set(1); }},
        {"the switch focused", [&] { d.tab(); }},
        {"the switch in a background window", [&] { d.setWindowFocused(false); }},
    };
    for (const auto& [what, change] : changes) {
        change();
        kept.catchUp(d);
        // Damage that missed the rim of a ring would leave old pixels behind or new ones out, and
        // both count as differences.
        EXPECT_EQ(kept.differingFrom(d), 0) << what;
    }
}

TEST(Sliders, FollowThePointerAndTheKeysWithinTheRange) {
    auto level = std::make_shared<double>(0.5);
    auto editing = std::make_shared<std::vector<bool>>();
    // The width of 219 is the knob's 19 plus 200 of travel, so a point of movement is 0.005 of the
    // range.
    ViewDriver d(Slider(bound(level), 0, 1, [editing](bool on) { editing->push_back(on); }).frame({.width = 219}).accessibilityLabel("Volume"),
                 {300, 60});
    Rect f = d.label("Volume").frame();
    // The knob (19 points) travels 200 points: its centre is at x + 9.5 + 200 × value.
    d.tap({f.x + 9.5 + 50, f.midY()});
    EXPECT_NEAR(*level, 0.25, 1e-9);
    // Starts on the knob, now at 0.25, and ends well beyond the slider's 219 points.
    d.drag({f.x + 9.5 + 50, f.midY()}, {f.x + 400, f.midY()});
    EXPECT_DOUBLE_EQ(*level, 1.0);  // held to the range
    // The tap and the drag each report a start and an end. Checked before the keys are used, so
    // the list holds the pointer's edits alone.
    EXPECT_EQ(*editing, (std::vector<bool>{true, false, true, false}));
    d.tab();
    d.key(keys::left);
    // An arrow key moves by 0.05, a twentieth of this range.
    EXPECT_NEAR(*level, 0.95, 1e-9);
    EXPECT_EQ(d.accessibilityElement("Volume").value, "95%");
    *level = std::nan("");
    d.graph().invalidate();
    // NaN has no place on the track and is read as the lower end.
    EXPECT_EQ(d.accessibilityElement("Volume").value, "0%");
}

TEST(Pickers, SegmentsSelectByClickAndArrowKeys) {
    auto period = std::make_shared<int>(7);
    struct Sample {
        std::shared_ptr<int> period;
        View body() const {
            return Picker<int>("Period", bound(period), {{1, "Day"}, {7, "Week"}, {30, "Month"}}).pickerStyle(PickerStyle::segmented).frame({.width = 260});
        }
    };
    ViewDriver d(Sample{period}, {300, 60});
    d.tap(d.label("Month"));
    EXPECT_EQ(*period, 30);
    d.tab();
    // From "Month" the presses reach "Week" and "Day"; the third finds no segment further left and
    // doesn't wrap round to "Month".
    d.key(keys::left);
    d.key(keys::left);
    d.key(keys::left);
    EXPECT_EQ(*period, 1);
    // Asks for the elements afresh on each call, so it can be used again after the value changes.
    auto selected = [&] {
        std::vector<std::string> out;
        for (const char* t : {"Day", "Week", "Month"})
            if (d.accessibilityElement(t).has(AccessibilityTrait::selected)) out.push_back(t);
        return out;
    };
    EXPECT_EQ(selected(), (std::vector<std::string>{"Day"}));
    // A value that matches no option selects none and is left alone.
    *period = 99;
    d.graph().invalidate();
    EXPECT_TRUE(selected().empty());
    EXPECT_EQ(*period, 99);
}

TEST(Menus, AMenuIsChosenByKeyboard) {
    // The choice is itself an optional: no value is a real option here, named "None", and is the
    // one chosen at the start.
    auto project = std::make_shared<std::optional<int>>(std::nullopt);
    struct Sample {
        std::shared_ptr<std::optional<int>> project;
        View body() const {
            return VStack({Button("Before", [] {}),
                           Picker<std::optional<int>>("Project", bound(project),
                                                      {{std::nullopt, "None"}, {1, "Thesis", {}, Color::hex("#D67E6F")}, {2, "Garden", {}, Color::hex("#6E9F98")}})});
        }
    };
    ViewDriver d(Sample{project}, {300, 200});
    // The first Tab stops at the "Before" button, which is there to show that the picker takes its
    // turn in the focus order.
    d.tab();
    d.tab();  // the pop-up button
    EXPECT_TRUE(d.presentations().empty());
    d.key(keys::down);  // opens the menu, "None" lit
    ASSERT_EQ(d.presentations().size(), 1u);
    EXPECT_EQ(d.presentations()[0]->kind(), PresentationKind::menu);
    EXPECT_TRUE(d.text("Garden"));
    d.key(keys::down);  // "Thesis"
    d.key(keys::down);  // "Garden"
    d.key(keys::returnKey);
    // Two steps down from "None" lead to "Garden", whose tag is 2; Return writes it and closes the
    // menu.
    EXPECT_EQ(*project, 2);
    EXPECT_TRUE(d.presentations().empty());
    // Opened again, the chosen one carries the check mark, and Escape closes without choosing.
    d.key(keys::space);
    ASSERT_EQ(d.presentations().size(), 1u);
    auto garden = d.accessibilityElement("Garden");
    EXPECT_TRUE(garden.has(AccessibilityTrait::selected));
    EXPECT_FALSE(d.accessibilityElement("Thesis").has(AccessibilityTrait::selected));
    // The letter moves the highlight without choosing, so the Escape that follows must leave the
    // project at 2.
    d.key('t');  // jumps to "Thesis"
    d.key(keys::escape);
    EXPECT_TRUE(d.presentations().empty());
    EXPECT_EQ(*project, 2);
}

TEST(Menus, DisabledItemsHeadingsAndSeparatorsAreSkippedAndAClickOutsideCloses) {
    auto chosen = std::make_shared<std::vector<std::string>>();
    // Makes an action that records its own name, so the list shows which items ran and in what
    // order; "never" must not turn up in it.
    auto pick = [chosen](std::string s) { return [chosen, s] { chosen->push_back(s); }; };
    std::vector<MenuItem> items{
        MenuItem::heading("Routines"),
        MenuItem::button("Deep work", pick("deep")).withSubtitle("4 rounds").checkmark(),
        MenuItem::button("Unavailable", pick("never")).disabled(),
        MenuItem::button("No action", nullptr),
        MenuItem::separator(),
        MenuItem::button("End Preset", pick("end")).destructive(),
    };
    // The spacer holds the menu's button at the top and leaves the lower part of the window free
    // for the click outside.
    ViewDriver d(VStack({Menu("Routine", items), Spacer()}).frame(300, 300), {300, 300});
    d.tap(d.label("Routine"));
    ASSERT_EQ(d.presentations().size(), 1u);
    // Opened by a click, so the first press lights "Deep work", the first item that can be chosen
    // after the heading; the second reaches "End Preset".
    d.key(keys::down);
    d.key(keys::down);  // past the disabled item, the one without action and the separator
    d.key(keys::returnKey);
    EXPECT_EQ(*chosen, (std::vector<std::string>{"end"}));
    d.tap(d.label("Routine"));
    d.tap(d.text("Unavailable"));  // not choosable: the menu stays
    EXPECT_EQ(d.presentations().size(), 1u);
    d.tap({290, 290});  // outside: closes, and the press goes no further
    EXPECT_TRUE(d.presentations().empty());
    d.tap(d.label("Routine"));
    d.tap(d.text("Deep work"));
    EXPECT_EQ(*chosen, (std::vector<std::string>{"end", "deep"}));
    EXPECT_TRUE(d.presentations().empty());
}

TEST(Menus, EachShortcutStandsAtTheRightOfItsItem) {
    // The last item has an empty shortcut, to check its title against the column the others share.
    std::vector<MenuItem> items{
        MenuItem::button("Quick Focus…", [] {}).withShortcut("Ctrl+Shift+F"),
        MenuItem::button("Start Focus", [] {}).withShortcut("Ctrl+Enter"),
        MenuItem::button("What's New…", [] {}).withShortcut(""),
    };
    ViewDriver d(VStack({Menu("Focus", items), Spacer()}).frame(400, 300), {400, 300});
    d.tap(d.label("Focus"));
    ASSERT_EQ(d.presentations().size(), 1u);
    // Within this test keys is a drawn text and hides the namespace of the same name.
    auto title = d.text("Quick Focus…"), keys = d.text("Ctrl+Shift+F"), enter = d.text("Ctrl+Enter");
    ASSERT_TRUE(title && keys && enter);
    // On the item's line, right of its title and clear of it, and the shortcuts end in one column.
    EXPECT_NEAR(keys.frame().midY(), title.frame().midY(), 1);
    // At least 8 points of space, so a long title and its shortcut don't run together.
    EXPECT_GT(keys.frame().minX(), title.frame().maxX() + 8);
    EXPECT_NEAR(keys.frame().maxX(), enter.frame().maxX(), 0.5);
    EXPECT_GT(keys.frame().minX(), d.text("What's New…").frame().maxX());
    // Read in the secondary colour, so the titles lead.
    EXPECT_NE(keys.fill(), title.fill());
}

TEST(TimePickers, StepAndTypeHoursAndMinutesInTheLocaleClock) {
    auto calendar = std::make_shared<const platform::Calendar>("Europe/Berlin", 2, "de_DE");
    auto when = std::make_shared<platform::Date>(*calendar->date(2026, 3, 4, 9, 30));
    // The picker takes its time zone and its 12 or 24 hour clock from the calendar in the
    // environment, so the test fixes one and doesn't depend on the machine's settings.
    Environment env;
    env.calendar = calendar;
    ViewDriver d(DatePicker("Reminder time", bound(when)).labelsHidden(), {200, 60}, env);
    EXPECT_EQ(d.accessibilityElement("Reminder time").value, "09:30");
    // The focus starts on the hour; left and right move between the two parts, and up and down
    // change the one in focus.
    d.tab();
    d.key(keys::down);  // the hour: 08
    d.key(keys::right);
    d.key(keys::up);  // the minute: 31
    EXPECT_EQ(d.accessibilityElement("Reminder time").value, "08:31");
    d.key(keys::left);
    // Typing starts the hour afresh: 2 may still grow to 20…23, so the field waits, and the 3
    // completes 23. For the minute, 7 would lead to 70 or more, so it counts as 07 at once.
    d.type("2");  // 2 could still become 2x: stays on the hour
    d.type("3");  // 23: on to the minute
    d.type("7");  // 7 cannot become 7x: done
    auto c = calendar->components(*when);
    // The whole date is compared, to show that editing the time keeps the day: 4 March stays
    // although the hour went from 8 to 23.
    EXPECT_EQ(std::make_tuple(c.year, c.month, c.day, c.hour, c.minute), std::make_tuple(2026, 3, 4, 23, 7));

    auto english = std::make_shared<const platform::Calendar>("Europe/Berlin", 1, "en_US");
    d.changeEnvironment([english](Environment& e) { e.calendar = english; });
    // The same moment, 23:07, read by the new calendar's clock; the stored date isn't touched.
    EXPECT_EQ(d.accessibilityElement("Reminder time").value, "11:07 PM");
}

TEST(Progress, BarsHoldTheirFractionAndSpinnersAskForFramesUnlessMotionIsReduced) {
    for (double f : {-0.2, 0.5, 1.7, std::nan("")}) {
        ViewDriver d(ProgressView(f).frame({.width = 100}).accessibilityIdentifier("bar"), {100, 20});
        // NaN is dealt with before the clamp, which would pass it through to lround. The four
        // fractions read 0%, 50%, 100% and 0%.
        double shown = std::isnan(f) ? 0 : std::clamp(f, 0.0, 1.0);
        EXPECT_EQ(d.accessibilityElement("bar").value, std::to_string(static_cast<int>(std::lround(shown * 100))) + "%");
    }
    ViewDriver spinning(ProgressView(), {50, 50});
    spinning.update();
    // A spinner has no value to show and moves by itself, so after an update it keeps asking for
    // the next frame; with reduced motion it must let the graph come to rest.
    EXPECT_TRUE(spinning.graph().state().wantsFrames());
    spinning.changeEnvironment([](Environment& e) { e.reduceMotion = true; });
    spinning.update();
    EXPECT_FALSE(spinning.graph().isAnimating());
}

TEST(Links, OpenThroughTheEnvironment) {
    auto opened = std::make_shared<std::vector<std::string>>();
    Environment env;
    // Takes the place of whatever would open the address, so a click only adds it to the list and
    // the test can read exactly what was passed.
    env.openURL = [opened](const std::string& url) { opened->push_back(url); };
    ViewDriver d(Link("Privacy", "https://example.org/privacy"), {200, 60}, env);
    d.tap(d.label("Privacy"));
    EXPECT_EQ(*opened, (std::vector<std::string>{"https://example.org/privacy"}));
    EXPECT_TRUE(d.accessibilityElement("Privacy").has(AccessibilityTrait::link));
}

} // namespace control_test
