// The Progress page as a window shows it, in both appearances: empty, over the last four months
// of the ten-year history, with a day under the pointer, and with "All time" chosen. The images
// are written for review into progress-page/ in the test program's build folder; the populated
// page is also kept as a loose snapshot.

#include "ProgressPageFixture.h"

#include "platform/display/HeadlessHost.h"
#include "platform/ui/ApplicationAppearance.h"
#include "platform/ui/ViewContent.h"
#include "support/ScopedAppearance.h"
#include "support/SnapshotSupport.h"
#include "support/TenYearHistory.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace orvane;
using namespace orvane::statstest;
using namespace orvane::platform::ui;
namespace display = orvane::platform::display;
namespace fs = std::filesystem;

namespace {

constexpr Size pageSize{1400, 900};

fs::path imageFolder() { return orvane::test::pictureFolder("progress-page"); }

// The last 120 days of the history, shown on the evening of its last day.
struct LivedIn {
    test::TenYearHistory history{120};
    platform::ManualRunLoop loop{history.calendar.addingDays(history.now, -2) + 6.5 * 3600};

    ProgressDashboardSource source() {
        return {&history.sessions, &history.world, &history.projects,
                [this](const std::optional<UUID>& id) { return history.projectName(id); }};
    }
    Environment environment() {
        Environment e = Environment{}.withRunLoop(loop);
        e.calendar = std::make_shared<const Calendar>(history.calendar);
        return e;
    }
};

// Draws `view` in a headless window in `scheme`, lets `act` drive it, and writes the image as
// `name`-light.png or `name`-dark.png.
void writeWindow(platform::ManualRunLoop& loop, View view, Environment environment, const std::string& name,
                 const std::function<void(display::HeadlessHost&, display::Window&, ViewContent&)>& act = {}) {
    // Windows draw in the application's appearance; it is as before again afterwards.
    orvane::testing::ScopedAppearance appearance;
    for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        ApplicationAppearance::shared().setAppearance(scheme);
        display::HeadlessHost host(loop);
        auto window = host.createWindow(display::WindowOptions::normal("Progress", {pageSize.width, pageSize.height}));
        auto content = std::make_shared<ViewContent>(view, environment);
        window->setContent(content);
        window->show();
        loop.runUntilIdle();
        if (act) act(host, *window, *content);
        loop.runUntilIdle();
        auto files = host.writeVisibleWindows(imageFolder());
        ASSERT_EQ(files.size(), 1u);
        const fs::path png = imageFolder() / (name + (scheme == ColorScheme::dark ? "-dark.png" : "-light.png"));
        fs::copy_file(files[0], png, fs::copy_options::overwrite_existing);
        fs::remove(files[0]);
        // The page's own background at the top-left corner.
        EXPECT_EQ(pixelOf(png, 4, 4) & 0xFFFFFF, scheme == ColorScheme::dark ? 0x101510u : 0xF5EAD8u) << png;
    }
}

// In the window or in what it presents (the open menu).
Rect frameOfText(ViewContent& content, const std::string& text) {
    std::vector<Node*> roots{content.graph().root()};
    for (auto& presentation : content.graph().presentations()) roots.push_back(presentation->graph().root());
    for (Node* root : roots)
        if (auto found = Inspected(root).find([&](const Node& n) {
                return n.kind() == NodeKind::text && Inspected(const_cast<Node*>(&n)).text() == text;
            }))
            return found.frame();
    throw std::logic_error("no text " + text);
}

void click(display::HeadlessHost& host, display::Window& window, Point at) {
    for (auto kind : {display::PointerEvent::Kind::press, display::PointerEvent::Kind::release}) {
        display::PointerEvent e;
        e.kind = kind;
        e.button = display::PointerButton::left;
        e.location = e.screenLocation = at;
        e.clickCount = 1;
        host.sendPointer(window, e);
    }
}

} // namespace

TEST(ProgressPageImages, EmptyPopulatedHoveredAndAllTime) {
    ProgressPage empty;
    writeWindow(empty.loop, empty.view(), empty.environment(), "progress-empty");

    LivedIn livedIn;
    writeWindow(livedIn.loop, ProgressDashboardView(livedIn.source(), [] {}), livedIn.environment(), "progress-populated");
    writeWindow(livedIn.loop, ProgressDashboardView(livedIn.source(), [] {}), livedIn.environment(), "progress-hovered",
                [](display::HeadlessHost& host, display::Window& window, ViewContent& content) {
                    const Rect day = frameOfText(content, "22");
                    display::PointerEvent move;
                    move.kind = display::PointerEvent::Kind::move;
                    move.location = move.screenLocation = {day.midX(), day.y - 40};
                    host.sendPointer(window, move);
                });
    writeWindow(livedIn.loop, ProgressDashboardView(livedIn.source(), [] {}), livedIn.environment(), "progress-all-time",
                [&](display::HeadlessHost& host, display::Window& window, ViewContent& content) {
                    const Rect more = frameOfText(content, "More");
                    click(host, window, {more.midX(), more.midY()});
                    livedIn.loop.runUntilIdle();
                    content.graph().update();
                    const Rect allTime = frameOfText(content, "All time");
                    click(host, window, {allTime.midX(), allTime.midY()});
                    livedIn.loop.runUntilIdle();
                    EXPECT_TRUE(frameOfText(content, "All time · all worlds").width > 0);
                });
}

TEST(ProgressPageImages, PopulatedPageSnapshot) {
    LivedIn livedIn;
    Environment environment = livedIn.environment();
    ViewDriver driver(ProgressDashboardView(livedIn.source(), [] {}), pageSize, environment);
    for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        driver.setColorScheme(scheme);
        snapshot(driver, scheme == ColorScheme::dark ? "progress-populated-dark" : "progress-populated-light");
    }
}
