// The standard controls and presentations in both appearances, written as PNGs for review into
// ui-gallery/ in the test program's build folder. Two of them are kept as loose snapshots.

#include "platform/foundation/Calendar.h"
#include "platform/runloop/ManualRunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/Link.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Picker.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Shape.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Stepper.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/ViewDriver.h"
#include "support/SnapshotSupport.h"
#include "support/TestPaths.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace gallery_test {

using namespace orvane::platform::ui;
namespace platform = orvane::platform;
namespace keys = orvane::platform::display::keys;

namespace {

// One colour value holds both appearances, so the same page can be drawn light and dark without
// being built from different colours.
const Color windowBackground = Color::dynamic(Color::hex("#1E1F1D"), Color::hex("#ECEBE8"));

template <class T> Binding<T> constant(T v) { return Binding<T>::variable(std::move(v)); }

// Lays out one line of the gallery. The title has a fixed width of 110 and the gap is 12, so
// controls start 122 from the leading edge whatever the title's length, and the rows line up as a
// column. The endless maximum width makes the row fill the page and keeps its content at the
// leading side.
View row(const char* title, View control) {
    return HStack(12, {Text(title).font(Font::system(12)).foreground(Color::secondary()).frame({.width = 110, .alignment = Alignment::leading()}), control})
        .frame({.maxWidth = infinity, .alignment = Alignment::leading()});
}

// A page with one row per kind of control. The values live in state made by the body, so the
// controls have real bindings to read and write, and the starting values are picked to show a
// filled, an empty, a checked and an unchecked control side by side.
struct ControlsGallery {
    View body(Context& c) const {
        // Left empty so that the first text field shows how it looks without a value, next to the
        // filled one.
        auto name = c.state<std::string>("");
        auto intention = c.state<std::string>("Read chapter four");
        auto note = c.state<std::string>("A longer note that wraps onto a second line in the editor.");
        auto minutes = c.state<int>(1500);
        auto level = c.state<double>(0.62);
        // The starting value has to equal one of the picker's tags to show a selection: 7 picks
        // "Week" here, as 1 picks "Thesis" for the project below.
        auto period = c.state<int>(7);
        // The type is optional because "None" is a choice of its own with the tag nullopt. The
        // picker is declared with the same optional type, so that tag and the numbers can be
        // compared with the state.
        auto project = c.state<std::optional<int>>(1);
        // The switches and the checkboxes share these two states, so a change to one row shows in
        // the other as well.
        auto on = c.state<bool>(true);
        auto off = c.state<bool>(false);
        auto repeats = c.state<int>(3);
        // A calendar with a fixed time zone and locale keeps the time row from depending on the
        // settings of the machine. It is held by a shared pointer because the environment closure
        // further down copies it and may run after this body has returned.
        auto calendar = std::make_shared<const platform::Calendar>("Europe/Berlin", 2, "en_US");
        // The result of date() is dereferenced without a check, so the parts given must name a
        // time that exists in this calendar. The picker gets the same calendar through its
        // environment, so it reads the moment back as 9:30.
        auto when = c.state<platform::Date>(*calendar->date(2026, 3, 4, 9, 30));
        std::vector<View> lines;
        // Twelve lines in a view 60 high: the eleven gaps of 4 alone take 44, so the content
        // overflows and the scroll view has something to scroll.
        for (int i = 1; i <= 12; ++i) lines.push_back(Text("Session " + std::to_string(i)).frame({.maxWidth = infinity, .alignment = Alignment::leading()}));
        return VStack(HorizontalAlignment::leading, 10, {
                   row("Buttons", HStack(8, {Button("Cancel", [] {}), Button("Start", [] {}).buttonStyle(ButtonStyle::borderedProminent()),
                                             Button("Delete", [] {}, ButtonRole::destructive), Button("Later", [] {}).disabled()})),
                   row("Other styles", HStack(12, {Button("Borderless", [] {}).buttonStyle(ButtonStyle::borderless()),
                                                   Button("Plain", [] {}).buttonStyle(ButtonStyle::plain()), Link("Privacy policy", "https://example.org"),
                                                   Button("Small", "play.fill", [] {}).controlSize(ControlSize::small)})),
                   row("Switches", HStack(12, {Toggle("On", on.binding()), Toggle("Off", off.binding())}).toggleStyle(ToggleStyle::switchStyle)),
                   row("Checkboxes", HStack(12, {Toggle("Checked", on.binding()), Toggle("Unchecked", off.binding())})),
                   row("Text field", HStack(8, {TextField("Name", name.binding()).frame({.width = 150}), TextField("Intention", intention.binding()).frame({.width = 170})})),
                   row("Text editor", TextEditor(note.binding(), "Description").frame(230, 54)),
                   row("Integer field", HStack(8, {IntegerField("Minutes", minutes.binding()).frame({.width = 70}), Stepper("Repeats", repeats.binding(), 1, 3)})),
                   row("Slider", Slider(level.binding()).frame({.width = 200}).tint(Color::hex("#56633F"))),
                   row("Segments", Picker<int>("Period", period.binding(), {{1, "Day"}, {7, "Week"}, {30, "Month"}}).pickerStyle(PickerStyle::segmented).labelsHidden().frame({.width = 220})),
                   row("Pop-up", HStack(8, {Picker<std::optional<int>>("Project", project.binding(), {{std::nullopt, "None"}, {1, "Thesis"}, {2, "Garden"}}).labelsHidden(),
                                            Menu("Actions", {MenuItem::button("Rename", [] {})})})),
                   row("Time", DatePicker("Reminder", when.binding()).labelsHidden().transformEnvironment([calendar](Environment& e) { e.calendar = calendar; })),
                   row("Progress", HStack(12, {ProgressView(0.4).frame({.width = 120}), ProgressView().controlSize(ControlSize::small)})),
                   row("Scroll view", ScrollView(VStack(HorizontalAlignment::leading, 4, ViewList(lines))).scrollIndicators(ScrollIndicatorVisibility::visible).frame(200, 60)
                                           .background(RoundedRectangle(6).fill(Color::dynamic(Color::white(1, 0.05), Color::white())))),
               })
            .font(Font::system(13))
            .padding(18)
            .frame({.maxWidth = infinity, .maxHeight = infinity, .alignment = Alignment::topLeading()})
            .background(View(windowBackground));
    }
};

// The test-support helper decides where the folder lies; both tests write below the same one.
std::filesystem::path galleryFolder() { return orvane::test::pictureFolder("ui-gallery"); }

void write(ViewDriver& d, const std::string& name) {
    for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        d.setColorScheme(scheme);
        d.writePNG(galleryFolder() / (name + (scheme == ColorScheme::dark ? "-dark.png" : "-light.png")), 2);
    }
}

} // namespace

// Draws the whole controls page with one field focused, then keeps the light picture as a
// snapshot.
TEST(Gallery, ControlsInBothAppearances) {
    // Declared before the driver, so it is destroyed after it; the driver's environment is given
    // this loop.
    platform::ManualRunLoop loop;
    ViewDriver d(ControlsGallery{}, {520, 540}, Environment{}.withRunLoop(loop));
    d.tap(d.label("Intention"));  // focused, with its caret
    write(d, "controls");
    // The write above ended in the dark appearance, and the snapshot is meant to be light.
    d.setColorScheme(ColorScheme::light);
    snapshot(d, "gallery-controls-light");
}

// Opens a menu, a popover, a tooltip and an alert, with a separate driver for each. Every driver
// builds its own page and so has its own state, which keeps one open presentation out of the
// pictures of the others.
TEST(Gallery, PresentationsInBothAppearances) {
    platform::ManualRunLoop loop;
    // One page carries the triggers for all four presentations; the test chooses what opens by
    // what it taps or hovers.
    struct Page {
        View body(Context& c) const {
            // The button actions copy these state handles instead of referring to them, because
            // the locals are gone by the time a button is pressed. Setting the value to true is
            // what opens the popover or the alert through its binding.
            auto asking = c.state<bool>(false);
            auto picking = c.state<bool>(false);
            // One item per look a menu has to draw: heading, subtitle with checkmark, coloured
            // dot, disabled, separator and destructive.
            std::vector<MenuItem> items{MenuItem::heading("Routines"),
                                        MenuItem::button("Deep work", [] {}).withSubtitle("4 rounds · 25 min").checkmark(),
                                        MenuItem::button("Reading", [] {}).withDot(Color::hex("#D67E6F")),
                                        MenuItem::button("Unavailable", [] {}).disabled(),
                                        MenuItem::separator(),
                                        MenuItem::button("End Preset", [] {}).destructive()};
            return VStack(14, {
                       HStack(12, {Menu("Routine", items), Button("Pick tree", [picking] { picking.set(true); })
                                                               .popover(picking.binding(), [] { return VStack(6, {Text("Oak").bold(), Text("Grows in 25 minutes")}).padding(14); }),
                                   Text("Help").padding(6).background(Color::hex("#AEBF92")).help("Shows the companion")}),
                       Spacer(),
                       Button("End session…", [asking] { asking.set(true); })
                           .alert("End this timer preset?", asking.binding(),
                                  {AlertButton::destructive("End Preset", [] {}), AlertButton::cancel("Keep Running")},
                                  "Any current session and remaining rounds will be cancelled."),
                   })
                .padding(18)
                .frame({.maxWidth = infinity, .maxHeight = infinity, .alignment = Alignment::topLeading()})
                .background(View(windowBackground));
        }
    };
    ViewDriver menu(Page{}, {440, 320}, Environment{}.withRunLoop(loop));
    menu.tap(menu.label("Routine"));
    // The keys go to the menu that the tap has opened, so the picture shows it after keyboard
    // movement rather than as it first appears.
    menu.key(keys::down);
    menu.key(keys::down);
    write(menu, "menu");
    ViewDriver popover(Page{}, {440, 320}, Environment{}.withRunLoop(loop));
    popover.tap(popover.label("Pick tree"));
    write(popover, "popover");
    ViewDriver tooltip(Page{}, {440, 320}, Environment{}.withRunLoop(loop));
    // The frame is taken from the text itself, and its centre is hovered, so the pointer lands on
    // the view whatever the font's metrics are.
    Rect help = tooltip.text("Help").frame();
    tooltip.hover({help.midX(), help.midY()});
    // A tooltip waits before it shows. The driver's clock is moved on by hand, so the test needs
    // no real waiting and the picture is taken after the delay.
    tooltip.advance(1.2);
    write(tooltip, "tooltip");
    ViewDriver alert(Page{}, {440, 320}, Environment{}.withRunLoop(loop));
    alert.tap(alert.label("End session…"));
    write(alert, "alert");
    // States the appearance outright, so the snapshot does not rely on the order in which write
    // goes through the schemes.
    menu.setColorScheme(ColorScheme::dark);
    snapshot(menu, "gallery-menu-dark");
    // Each driver must still have exactly one presentation open after its pictures were taken.
    // With none, the PNGs would show the bare page; these checks come last so that the pictures
    // exist even when one fails.
    EXPECT_EQ(menu.presentations().size(), 1u);
    EXPECT_EQ(popover.presentations().size(), 1u);
    EXPECT_EQ(tooltip.presentations().size(), 1u);
    EXPECT_EQ(alert.presentations().size(), 1u);
}

} // namespace gallery_test
