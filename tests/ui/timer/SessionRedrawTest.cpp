// A second of a running session redraws the clock's text and, when the published progress moves,
// the ring: nothing else of the popover's panel or of the dashboard's page.

#include "SessionPanelFixture.h"

#include "platform/display/HeadlessHost.h"
#include "platform/ui/ViewContent.h"
#include "ui/timer/FocusInProgressView.h"

#include <gtest/gtest.h>

#include <cmath>

namespace orvane::session_redraw_test {
namespace {

using namespace platform::ui;
using platform::display::Rect;

struct SessionRedraw : testing::SessionSurfaceFixture {
    std::unique_ptr<platform::display::HeadlessHost> host;
    std::shared_ptr<ViewContent> content;
    std::shared_ptr<platform::display::Window> window;

    void open(View view, platform::display::Size size) {
        host = std::make_unique<platform::display::HeadlessHost>(engine.loop);
        content = std::make_shared<ViewContent>(std::move(view), environment());
        window = host->createWindow(platform::display::WindowOptions::normal("Session", size));
        window->setContent(content);
        window->show();
        engine.loop.runUntilIdle();
    }
    ~SessionRedraw() override {
        window.reset();
        content.reset();
        host.reset();
    }
    // The drawn extent of the first node with `label`, or of the first shape `width` wide, on
    // whole pixels.
    Rect extent(const std::function<bool(const Node&)>& match) {
        Rect found;
        std::function<void(Node*)> walk = [&](Node* node) {
            if (found.isEmpty() && match(*node)) {
                // The clock's text is the component's only leaf.
                Node* leaf = node;
                while (!leaf->children().empty()) leaf = leaf->children().front().get();
                found = leaf->drawExtent();
            }
            for (auto& child : node->children()) walk(child.get());
        };
        walk(content->graph().root());
        return Rect(std::floor(found.x), std::floor(found.y), std::ceil(found.maxX()) - std::floor(found.x),
                    std::ceil(found.maxY()) - std::floor(found.y));
    }
    Rect clock() {
        return extent([](const Node& n) { return n.accessibility.label == std::optional<std::string>("Time remaining"); });
    }
    // Where the ring's arc may draw: its 130-point frame and the half stroke beyond it, and more.
    Rect ring() {
        return extent([](const Node& n) { return n.kind() == NodeKind::shape && n.frame().width == 130 && n.frame().height == 130; });
    }
    struct Tick {
        std::vector<Rect> damage;   // empty when nothing was drawn
        bool progressMoved = false;
        Rect clock;                 // where the clock's text was drawn before and after
    };
    // One second passes.
    Tick tick() {
        double before = presentation().progress;
        Rect clockBefore = clock();
        int draws = window->drawCount();
        engine.loop.advance(1);
        engine.loop.runUntilIdle();
        Tick t{window->drawCount() > draws ? window->lastDamage() : std::vector<Rect>{}, presentation().progress != before, clockBefore.united(clock())};
        return t;
    }
    static bool within(const Rect& area, const std::vector<Rect>& allowed) {
        for (const auto& a : allowed)
            if (area.intersection(a) == area) return true;
        return false;
    }
};

TEST_F(SessionRedraw, TheTickRedrawsOnlyThePanelsClockAndRing) {
    launch();
    c().startFocus();
    engine.loop.advance(2);
    limits.availableSize.set({440, 900});
    open(panel(), {380, 520});
    const Rect ringArea = ring();
    ASSERT_FALSE(clock().isEmpty());
    ASSERT_FALSE(ringArea.isEmpty());
    int ringTicks = 0, drawn = 0;
    bool movedBefore = false;
    for (int second = 0; second < 30; ++second) {
        auto t = tick();
        ringTicks += t.progressMoved;
        drawn += !t.damage.empty();
        // The ring glides for a moment after the progress moves, into the next second.
        const bool ringMay = t.progressMoved || movedBefore;
        movedBefore = t.progressMoved;
        for (const auto& area : t.damage) {
            if (ringMay) EXPECT_TRUE(within(area, {t.clock, ringArea})) << area.x << "," << area.y << " " << area.width << "×" << area.height;
            else EXPECT_TRUE(within(area, {t.clock})) << area.x << "," << area.y << " " << area.width << "×" << area.height;
        }
    }
    EXPECT_GT(ringTicks, 0);   // a 25-minute focus moves its sixtieths every 25 seconds
    EXPECT_GE(drawn, 25);
}

TEST_F(SessionRedraw, TheTickRedrawsOnlyTheDashboardPagesClock) {
    launch();
    c().startFocus();
    engine.loop.advance(2);
    open(FocusInProgressView{c(), [] {}}, {1400, 900});
    ASSERT_FALSE(clock().isEmpty());
    int drawn = 0;
    for (int second = 0; second < 5; ++second) {
        auto t = tick();
        drawn += !t.damage.empty();
        for (const auto& area : t.damage) EXPECT_TRUE(within(area, {t.clock})) << area.x << "," << area.y << " " << area.width << "×" << area.height;
    }
    EXPECT_GE(drawn, 4);
}

} // namespace
} // namespace orvane::session_redraw_test
