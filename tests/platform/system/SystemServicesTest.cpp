#include "FakeBus.h"

#include "platform/display/HeadlessHost.h"
#include "platform/runloop/MainRunLoop.h"
#include "platform/runloop/ManualRunLoop.h"
#include "platform/system/FileChooser.h"
#include "platform/system/SystemMonitor.h"
#include "platform/ui/AccessibilityTree.h"
#include "platform/ui/ViewContent.h"
#include "platform/ui/ViewGraph.h"
#include "support/AwaitedAnswer.h"
#include "support/TempDirectory.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <poll.h>
#include <string>

using namespace orvane::platform;
using namespace orvane::platform::system;
namespace ui = orvane::platform::ui;

namespace {

class BusFixture : public ::testing::Test {
protected:
    void SetUp() override {
        if (bus.address().empty()) GTEST_SKIP() << "dbus-daemon cannot start a private bus";
    }
    // Runs the loop until `done` holds or 15 s pass: the answer comes from a service on a bus of
    // its own, which a busy machine may keep waiting three times as long as 5 s.
    template <class F> bool spin(F done) {
        bool timedOut = false;
        auto limit = loop.oneShot(15, [&] { timedOut = true; });
        bool met = false;
        loop.runUntil([&] { return (met = done()) || timedOut; });
        return met;
    }

    orvane::testing::FakeBus bus;
    MainRunLoop loop;
};

// What assistive technology reads in a window of views: every element's label.
std::vector<std::string> labelsIn(display::Window& window) {
    auto* views = dynamic_cast<ui::ViewContent*>(window.content().get());
    if (!views) return {};
    views->graph().update();
    if (!views->graph().root()) return {};
    std::vector<std::string> labels;
    std::function<void(const std::vector<ui::AccessibilityElement>&)> collect = [&](const auto& elements) {
        for (const auto& e : elements) {
            labels.push_back(e.label);
            collect(e.children);
        }
    };
    collect(ui::accessibilityElements(*views->graph().root(), false));
    return labels;
}

} // namespace

TEST_F(BusFixture, SystemEventsFollowLogindAndThePortal) {
    SystemEvents events;
    display::HeadlessHost display(loop);
    bus.colorScheme = 2;  // the desktop prefers light
    bus.textScalingFactor = 1.25;
    SystemMonitor monitor(loop, events, &display, {bus.address(), bus.address(), false});
    ASSERT_TRUE(spin([&] { return monitor.isReady(); }));
    ASSERT_TRUE(spin([&] { return events.colorScheme() == ColorScheme::light; }));
    ASSERT_TRUE(spin([&] { return events.textScalingFactor() == 1.25; }));
    EXPECT_TRUE(events.sessionActive());
    EXPECT_FALSE(events.lowPowerMode());  // no power-profiles service: off
    EXPECT_FALSE(events.reduceMotion());  // no animation setting: off

    std::vector<std::string> seen;
    auto s1 = events.willSleep.connect([&] { seen.push_back("sleep"); });
    auto s2 = events.didWake.connect([&] { seen.push_back("wake"); });
    auto s3 = events.activeSpaceChanged.connect([&] { seen.push_back("space"); });
    auto s4 = events.screenParametersChanged.connect([&] { seen.push_back("screens"); });
    bus.emitPrepareForSleep(true);
    bus.emitPrepareForSleep(false);
    ASSERT_TRUE(spin([&] { return seen.size() == 2; }));
    display.setCurrentDesktop(2);
    auto screens = display.screens();
    screens[0].visibleFrame.height -= 10;
    display.setScreens(screens);
    EXPECT_EQ(seen, (std::vector<std::string>{"sleep", "wake", "space", "screens"}));

    bus.emitSessionActive(false);
    ASSERT_TRUE(spin([&] { return !events.sessionActive(); }));
    bus.emitColorScheme(1);
    ASSERT_TRUE(spin([&] { return events.colorScheme() == ColorScheme::dark; }));
    bus.emitTextScalingFactor(1.5);
    ASSERT_TRUE(spin([&] { return events.textScalingFactor() == 1.5; }));
    bus.emitTextScalingFactor(0);  // no desktop sends it: the standard size
    ASSERT_TRUE(spin([&] { return events.textScalingFactor() == 1.0; }));
}

TEST(DesktopColorScheme, ThePortalsPreferenceThenTheThemeThenNoPreferenceAsLight) {
    struct Case {
        std::optional<std::uint32_t> portal;
        std::optional<std::string> theme;
        ColorScheme scheme;
    };
    const Case cases[] = {
        {1u, std::nullopt, ColorScheme::dark},
        {2u, std::nullopt, ColorScheme::light},
        {0u, std::nullopt, ColorScheme::light},  // GNOME's default style is light
        {std::nullopt, std::nullopt, ColorScheme::dark},
        {std::nullopt, "Greybird-dark", ColorScheme::dark},
        {std::nullopt, "Adwaita", ColorScheme::light},
        {0u, "Adwaita-dark", ColorScheme::dark},
        {0u, "Adwaita", ColorScheme::light},
        {2u, "Adwaita-dark", ColorScheme::light},  // a stated preference comes first
        {1u, "Adwaita", ColorScheme::dark},
        {7u, std::nullopt, ColorScheme::light},
    };
    for (const auto& c : cases)
        EXPECT_EQ(desktopColorScheme(c.portal, c.theme), c.scheme) << (c.portal ? int(*c.portal) : -1) << " " << c.theme.value_or("-");
}

TEST_F(BusFixture, WhereThePortalSaysNothingTheDesktopsXSettingsDecideLive) {
    SystemEvents events;
    display::HeadlessHost display(loop);
    display.setDesktopSettings({.themeName = "Greybird", .fontDPI = 120});
    bus.colorScheme.reset();
    bus.textScalingFactor.reset();
    SystemMonitor monitor(loop, events, &display, {bus.address(), bus.address(), false});
    ASSERT_TRUE(spin([&] { return monitor.isReady(); }));
    loop.runUntil([] { return true; });
    EXPECT_EQ(events.colorScheme(), ColorScheme::light);
    EXPECT_EQ(events.textScalingFactor(), 1.25);

    display.setDesktopSettings({.themeName = "Greybird-dark", .fontDPI = 144});
    EXPECT_EQ(events.colorScheme(), ColorScheme::dark);
    EXPECT_EQ(events.textScalingFactor(), 1.5);
    display.setDesktopSettings({});
    EXPECT_EQ(events.colorScheme(), ColorScheme::dark);  // nothing from the desktop: the program's own
    EXPECT_EQ(events.textScalingFactor(), 1.0);

    // Once the portal speaks, it comes first: "no preference" over no theme is light.
    bus.emitColorScheme(0);
    ASSERT_TRUE(spin([&] { return events.colorScheme() == ColorScheme::light; }));
    display.setDesktopSettings({.themeName = "Adwaita-dark", .fontDPI = 120});
    EXPECT_EQ(events.colorScheme(), ColorScheme::dark);
    bus.emitTextScalingFactor(1.1);
    ASSERT_TRUE(spin([&] { return events.textScalingFactor() == 1.1; }));
}

// A storm of the portal's signals costs one apply per tenth of a second of the main loop, not one
// per signal: the loop stays free for everything else, and what counts is the last word.
TEST(SystemMonitorStorm, ThePortalsSignalsAreAppliedOnceATurnAtMostTenTimesASecond) {
    orvane::testing::FakeBus bus;
    if (bus.address().empty()) GTEST_SKIP() << "dbus-daemon cannot start a private bus";
    ManualRunLoop loop;
    SystemEvents events;
    display::HeadlessHost display(loop);
    bus.colorScheme = 2;
    SystemMonitor monitor(loop, events, &display, {bus.address(), bus.address(), false});
    // The bus and the monitor's thread run in real time; the loop moves only when told.
    auto until = [&](auto done) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done()) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            ::poll(nullptr, 0, 2);
            loop.advance(0.01);
        }
        return true;
    };
    ASSERT_TRUE(until([&] { return monitor.isReady() && events.colorScheme() == ColorScheme::light; }));
    int changes = 0;
    auto counting = events.colorScheme.sink([&](ColorScheme) { ++changes; });
    double start = loop.clock().monotonic();
    // It ends on "prefer dark", where it started light: the last word is never lost, though the
    // monitor may stop listening for a while in the storm.
    for (int i = 0; i < 2000; ++i) bus.emitColorScheme(i % 2 == 0 ? 2 : 1);
    // Once this one arrives, every signal before it has.
    bus.emitTextScalingFactor(1.75);
    ASSERT_TRUE(until([&] { return events.textScalingFactor() == 1.75; }));
    EXPECT_EQ(events.colorScheme(), ColorScheme::dark);
    double elapsed = loop.clock().monotonic() - start;
    EXPECT_LE(changes, elapsed / 0.1 + 2) << changes << " changes in " << elapsed << " s of the loop";
}

// After a storm the monitor stops listening for a while, then reads the settings again: what
// changed meanwhile, unsaid, is taken in through an older portal's Read too (Debian 12's has no
// ReadOne), and an answer the portal gave with the value from before a change it had already
// signalled does not take that change back.
TEST(SystemMonitorStorm, AfterAStormTheSettingsAreReadAgainAndTheNewestWordStays) {
    for (bool olderPortal : {true, false}) {
        SCOPED_TRACE(olderPortal ? "a portal with Read only" : "a portal that answers a read with an older value");
        orvane::testing::FakeBus bus;
        if (bus.address().empty()) GTEST_SKIP() << "dbus-daemon cannot start a private bus";
        bus.olderPortal = olderPortal;
        MainRunLoop loop;
        SystemEvents events;
        display::HeadlessHost display(loop);
        SystemMonitor monitor(loop, events, &display, {bus.address(), bus.address(), false});
        // The portal and the monitor's thread answer in their own time: 15 s is three times what
        // a busy machine takes; the wait ends as soon as it holds.
        auto spin = [&](auto done) {
            bool timedOut = false;
            auto limit = loop.oneShot(15, [&] { timedOut = true; });
            bool met = false;
            loop.runUntil([&] { return (met = done()) || timedOut; });
            return met;
        };
        ASSERT_TRUE(spin([&] { return monitor.isReady() && events.colorScheme() == ColorScheme::dark; }));
        ASSERT_EQ(events.textScalingFactor(), 1.0);
        if (olderPortal) bus.textScalingFactor = 1.5;  // said by no signal: only a read finds it
        else bus.textSizeChangedWhileRead = 1.5;
        bus.emitColorSchemeStorm(500);
        if (olderPortal) {
            EXPECT_TRUE(spin([&] { return events.textScalingFactor() == 1.5; })) << events.textScalingFactor();
            continue;
        }
        ASSERT_TRUE(spin([&] { return bus.changedWhileRead.load(); }));
        // Sent after the read's answer: once it is applied, so is everything before it.
        bus.emitEnableAnimations(false);
        ASSERT_TRUE(spin([&] { return events.reduceMotion(); }));
        EXPECT_EQ(events.textScalingFactor(), 1.5);
    }
}

TEST_F(BusFixture, WithoutServicesTheDefaultsStand) {
    SystemEvents events;
    orvane::testing::TempDirectory temp;
    SystemMonitor monitor(loop, events, nullptr,
                          {"unix:path=" + (temp.path() / "no-bus").string(), "unix:path=" + (temp.path() / "none").string(),
                           false});
    ASSERT_TRUE(spin([&] { return monitor.isReady(); }));
    loop.runUntil([] { return true; });
    EXPECT_EQ(events.colorScheme(), ColorScheme::dark);
    EXPECT_TRUE(events.sessionActive());
    EXPECT_FALSE(events.reduceMotion());
    EXPECT_EQ(events.textScalingFactor(), 1.0);
}

TEST_F(BusFixture, ThePortalChoosesTheFolder) {
    display::HeadlessHost display(loop);
    FileChooser chooser(loop, display, {bus.address(), true});
    bus.chosenURI = "file:///tmp/My%20Projects";
    orvane::testing::AwaitedAnswer<std::optional<std::filesystem::path>> answer;
    chooser.chooseFolder({"Choose a project folder", "Choose", std::nullopt, "", "", {}, false}, answer.receiver());
    ASSERT_TRUE(spin([&] { return answer.has_value(); }));
    EXPECT_EQ(*answer, std::filesystem::path("/tmp/My Projects"));
    EXPECT_FALSE(chooser.fallbackWindow());

    bus.chosenURI.clear();  // the user cancels
    answer.reset();
    chooser.chooseSaveLocation({"Export Diagnostics", "Save", std::nullopt, "diagnostics.json", "What it saves.", {"json"}, true},
                               answer.receiver());
    ASSERT_TRUE(spin([&] { return answer.has_value(); }));
    EXPECT_FALSE(answer->has_value());
    // The portal's dialog offers JSON files alone, chosen from the start.
    bus.flush();
    EXPECT_NE(bus.lastChooserOptions.find("'filters': <[('JSON', [(uint32 0, '*.json')])]>"), std::string::npos) << bus.lastChooserOptions;
    EXPECT_NE(bus.lastChooserOptions.find("'current_filter': <('JSON', [(uint32 0, '*.json')])>"), std::string::npos)
        << bus.lastChooserOptions;
}

// One chooser at a time through the portal too: asked again while its chooser is open, the later
// ask gets nothing at once. A portal that leaves the bus without answering counts as a cancel, and
// the next ask shows a chooser again (our own, the portal gone).
TEST_F(BusFixture, ThePortalsChooserIsAskedForOnceAtATime) {
    display::HeadlessHost display(loop);
    FileChooser chooser(loop, display, {bus.address(), true});
    bus.answersChooser = false;
    const FileDialogRequest request{"Choose a project folder", "Choose", std::nullopt, "", "", {}, false};
    orvane::testing::AwaitedAnswer<std::optional<std::filesystem::path>> first, second, third;
    chooser.chooseFolder(request, first.receiver());
    chooser.chooseFolder(request, second.receiver());
    ASSERT_TRUE(spin([&] { return second.has_value(); }));
    EXPECT_FALSE(second->has_value());
    // The portal's side is seen from its own thread: looked at again now and then.
    auto stir = loop.repeating(0.02, [] {});
    ASSERT_TRUE(spin([&] {
        bus.flush();
        return !bus.lastChooserOptions.empty();
    }));
    EXPECT_FALSE(first.has_value());

    bus.dropPortal();
    ASSERT_TRUE(spin([&] { return first.has_value(); }));
    EXPECT_FALSE(first->has_value());
    chooser.chooseFolder(request, third.receiver());
    EXPECT_TRUE(spin([&] { return chooser.fallbackWindow() != nullptr; }));
}

TEST_F(BusFixture, WithoutAPortalOurOwnDialogAsksForThePath) {
    display::HeadlessHost display(loop);
    bus.hasFileChooser = false;
    orvane::testing::TempDirectory temp;
    FileChooser chooser(loop, display, {bus.address(), true});
    orvane::testing::AwaitedAnswer<std::optional<std::filesystem::path>> answer;
    chooser.chooseSaveLocation({"Export Diagnostics", "Save", temp.path(), "diagnostics.json", "", {}, false},
                               answer.receiver());
    ASSERT_TRUE(spin([&] { return chooser.fallbackWindow() != nullptr; }));
    auto window = chooser.fallbackWindow();
    EXPECT_EQ(window->kind(), display::WindowKind::normal);
    EXPECT_TRUE(window->isKey());
    display.displayAll();
    window->writePNG(orvane::test::pictureFolder("system-screenshots") / "file-dialog.png");

    auto type = [&](std::uint32_t keysym, std::string text) {
        display.sendKey({display::KeyEvent::Kind::press, keysym, std::move(text), {}, false});
    };
    // The path comes selected, as a field the keyboard moves to; at its end, "diagnostics.json"
    // becomes "diagnostics.jso" then "diagnostics.txt".
    type(display::keys::end, "");
    for (int i = 0; i < 4; ++i) type(display::keys::backSpace, "");
    for (char c : std::string("txt")) type(static_cast<std::uint32_t>(c), std::string(1, c));
    type(display::keys::returnKey, "");
    ASSERT_TRUE(spin([&] { return answer.has_value(); }));
    EXPECT_EQ(*answer, temp.path() / "diagnostics.txt");
    EXPECT_FALSE(chooser.fallbackWindow());

    // A save panel for JSON alone: it says what it is for, a name without the extension gets it,
    // and a folder not yet there is said and not made.
    answer.reset();
    const std::string message = "Saves app, system, display and schema details.";
    chooser.chooseSaveLocation({"Export Diagnostics", "Save", temp.path(), "diagnostics.json", message, {"json"}, true},
                               answer.receiver());
    ASSERT_TRUE(spin([&] { return chooser.fallbackWindow() != nullptr; }));
    window = chooser.fallbackWindow();
    auto labels = labelsIn(*window);
    ASSERT_FALSE(labels.empty()) << "the dialog is a view tree, read by assistive technology like every window";
    auto labelled = [&](const std::string& text) { return std::find(labels.begin(), labels.end(), text) != labels.end(); };
    EXPECT_TRUE(labelled("Export Diagnostics"));
    EXPECT_TRUE(labelled(message));
    EXPECT_TRUE(labelled("Save"));
    EXPECT_TRUE(labelled("Cancel"));
    display.displayAll();
    window->writePNG(orvane::test::pictureFolder("system-screenshots") / "save-dialog.png");
    type(display::keys::end, "");
    for (int i = 0; i < 16; ++i) type(display::keys::backSpace, "");
    for (char c : std::string("reports/today")) type(static_cast<std::uint32_t>(c), std::string(1, c));
    type(display::keys::returnKey, "");
    loop.runUntil([] { return true; });
    EXPECT_FALSE(answer);
    ASSERT_TRUE(chooser.fallbackWindow());
    labels = labelsIn(*chooser.fallbackWindow());
    const std::string said = "There is no folder " + (temp.path() / "reports").string() + ". Choose a file name in a folder that exists.";
    EXPECT_TRUE(labelled(said));
    EXPECT_FALSE(std::filesystem::exists(temp.path() / "reports"));
    for (int i = 0; i < 13; ++i) type(display::keys::backSpace, "");
    for (char c : std::string("today")) type(static_cast<std::uint32_t>(c), std::string(1, c));
    type(display::keys::returnKey, "");
    ASSERT_TRUE(spin([&] { return answer.has_value(); }));
    EXPECT_EQ(*answer, temp.path() / "today.json");
}

TEST(FileChooserDialog, RejectsPathsThatCannotBeUsedAndCancelsOnEscape) {
    MainRunLoop loop;
    display::HeadlessHost display(loop);
    orvane::testing::TempDirectory temp;
    FileChooser chooser(loop, display, {"", false});
    orvane::testing::AwaitedAnswer<std::optional<std::filesystem::path>> answer;
    chooser.chooseFolder({"Choose a project folder", "Choose", temp.path() / "missing", "", "", {}, false},
                         answer.receiver());
    auto window = chooser.fallbackWindow();
    ASSERT_TRUE(window);
    display.sendKey({display::KeyEvent::Kind::press, display::keys::returnKey, "", {}, false});
    loop.runUntil([] { return true; });
    EXPECT_FALSE(answer);  // the folder does not exist: the dialog stays with an error line
    EXPECT_TRUE(chooser.fallbackWindow());
    display.sendKey({display::KeyEvent::Kind::press, display::keys::escape, "", {}, false});
    bool timedOut = false;
    auto limit = loop.oneShot(5, [&] { timedOut = true; });
    loop.runUntil([&] { return answer.has_value() || timedOut; });
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->has_value());
}

// The desktop's folder chooser asks for folders with the request's title and prompt; our own
// dialog says what the folder is for too, and there a folder still to be made may be named, and
// is made, but not in place of a file.
TEST_F(BusFixture, TheFolderChooserAsksWithTheRequestsTextsAndMayMakeTheFolder) {
    display::HeadlessHost display(loop);
    FileChooser chooser(loop, display, {bus.address(), true});
    DesktopFolderChooser folders(chooser);
    FolderChooserRequest request;
    request.title = "Choose Project Folder";
    request.message = "Choose the folder to link with this project.";
    request.prompt = "Choose Folder";
    bus.chosenURI = "file:///srv/projects";
    orvane::testing::AwaitedAnswer<std::optional<std::filesystem::path>> answer;
    folders.chooseFolder(request, answer.receiver());
    ASSERT_TRUE(spin([&] { return answer.has_value(); }));
    EXPECT_EQ(*answer, std::filesystem::path("/srv/projects"));
    bus.flush();
    EXPECT_NE(bus.lastChooserOptions.find("'accept_label': <'Choose Folder'>"), std::string::npos) << bus.lastChooserOptions;
    EXPECT_NE(bus.lastChooserOptions.find("'directory': <true>"), std::string::npos) << bus.lastChooserOptions;

    bus.hasFileChooser = false;
    orvane::testing::TempDirectory temp;
    temp.write("notes.txt", "a file");
    auto type = [&](const std::string& text) {
        for (char c : text) display.sendKey({display::KeyEvent::Kind::press, static_cast<std::uint32_t>(c), std::string(1, c), {}, false});
    };
    auto press = [&](std::uint32_t key) { display.sendKey({display::KeyEvent::Kind::press, key, "", {}, false}); };
    answer.reset();
    folders.chooseFolder(request, answer.receiver());
    ASSERT_TRUE(spin([&] { return chooser.fallbackWindow() != nullptr; }));
    auto labels = labelsIn(*chooser.fallbackWindow());
    for (const auto& shown : {request.title, request.message, request.prompt, std::string("Cancel")})
        EXPECT_NE(std::find(labels.begin(), labels.end(), shown), labels.end()) << shown;
    // The path comes selected: what is typed takes its place.
    type((temp.path() / "notes.txt" / "Reports").string());
    press(display::keys::returnKey);
    loop.runUntil([] { return true; });
    EXPECT_FALSE(answer);  // not inside a file
    ASSERT_TRUE(chooser.fallbackWindow());
    labels = labelsIn(*chooser.fallbackWindow());
    EXPECT_NE(std::find(labels.begin(), labels.end(), "Choose a folder, or where a new one goes."), labels.end());
    // The path keeps the keys.
    for (std::size_t i = 0; i < std::string("notes.txt/Reports").size(); ++i) press(display::keys::backSpace);
    type("Reports");
    press(display::keys::returnKey);
    ASSERT_TRUE(spin([&] { return answer.has_value(); }));
    EXPECT_EQ(*answer, temp.path() / "Reports");
    EXPECT_TRUE(std::filesystem::is_directory(temp.path() / "Reports"));
}
