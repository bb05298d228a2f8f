#include "platform/display/InputEvent.h"
#include "platform/display/PopupPlacement.h"
#include "platform/display/Screen.h"
#include "platform/display/ScreenSpace.h"

#include <gtest/gtest.h>

namespace geometry_test {

using namespace orvane::platform::display;
// Xlib names a type Screen too, and the X11 tests share this unit.
using orvane::platform::display::Screen;

TEST(ScreenSpace, ConvertsRootRectanglesAroundThePrimaryMonitor) {
    struct Case {
        Rect primary;
        Rect root;
        Rect screen;
    };
    const Case cases[] = {
        // The primary monitor itself becomes the origin, y measured up from its bottom.
        {{0, 0, 1280, 800}, {0, 0, 1280, 800}, {0, 0, 1280, 800}},
        {{0, 0, 1280, 800}, {100, 500, 300, 200}, {100, 100, 300, 200}},
        // A second monitor to the right and taller: its top lies above the primary's top.
        {{0, 280, 1280, 800}, {1280, 0, 1920, 1080}, {1280, 0, 1920, 1080}},
        // A primary that is not at the root origin.
        {{1920, 0, 1280, 800}, {0, 0, 1920, 1080}, {-1920, -280, 1920, 1080}},
    };
    for (const auto& c : cases) {
        ScreenSpace space(c.primary);
        EXPECT_EQ(space.rectFromRoot(c.root), c.screen);
        EXPECT_EQ(space.rectToRoot(c.screen), c.root);
    }
    ScreenSpace space({0, 0, 1280, 800});
    EXPECT_EQ(space.pointFromRoot({10, 0}), (Point{10, 800}));
    EXPECT_EQ(space.pointToRoot({10, 800}), (Point{10, 0}));
}

TEST(ScreenSpace, WindowPointsRunDownFromTheTopLeft) {
    Rect frame{100, 100, 300, 200};  // screen space: top edge at y = 300
    EXPECT_EQ(ScreenSpace::windowToScreen(frame, {0, 0}), (Point{100, 300}));
    EXPECT_EQ(ScreenSpace::windowToScreen(frame, {300, 200}), (Point{400, 100}));
    EXPECT_EQ(ScreenSpace::screenToWindow(frame, {150, 250}), (Point{50, 50}));
}

TEST(Screens, ChoosesPrimaryContainingAndMostOverlapping) {
    Screen left{1, "A", {}, {-1000, 0, 1000, 800}, {-1000, 0, 1000, 800}, false, 1, std::nullopt};
    Screen main{2, "B", {}, {0, 0, 1280, 800}, {0, 0, 1280, 776}, true, 1, std::nullopt};
    std::vector<Screen> screens{left, main};
    EXPECT_EQ(primaryScreen(screens)->displayNumber, 2u);
    EXPECT_EQ(primaryScreen({left})->displayNumber, 1u);
    EXPECT_FALSE(primaryScreen({}));
    EXPECT_EQ(screenContaining(screens, {-1, 10})->displayNumber, 1u);
    EXPECT_EQ(screenContaining(screens, {0, 10})->displayNumber, 2u);
    EXPECT_FALSE(screenContaining(screens, {5000, 10}));
    // 300 points on the left screen, 100 on the main one.
    EXPECT_EQ(screenOverlapping(screens, {-300, 0, 400, 100})->displayNumber, 1u);
    // A tie goes to the earlier screen; nothing overlapping gives none.
    EXPECT_EQ(screenOverlapping(screens, {-100, 0, 200, 100})->displayNumber, 1u);
    EXPECT_FALSE(screenOverlapping(screens, {5000, 0, 10, 10}));
}

TEST(PopupPlacement, OpensOnItsEdgeFlipsAndStaysOnScreen) {
    Rect visible{0, 0, 1280, 776};
    struct Case {
        PopupAnchor anchor;
        Size size;
        Rect expected;
    };
    const Case cases[] = {
        // Under a status icon near the top: centred below it.
        {{{600, 776, 24, 24}, PopupEdge::below, 0}, {320, 326}, {452, 450, 320, 326}},
        // Near the right edge: pushed back inside.
        {{{1250, 776, 24, 24}, PopupEdge::below, 0}, {320, 326}, {960, 450, 320, 326}},
        // No room below, room above: flipped.
        {{{600, 10, 40, 20}, PopupEdge::below, 4}, {200, 100}, {520, 34, 200, 100}},
        // Right of an anchor at the right edge: flipped to the left.
        {{{1200, 300, 50, 50}, PopupEdge::right, 10}, {100, 60}, {1090, 295, 100, 60}},
        // Larger than the screen: low edges kept inside.
        {{{600, 400, 10, 10}, PopupEdge::below, 0}, {2000, 1000}, {0, 0, 2000, 1000}},
    };
    for (const auto& c : cases) EXPECT_EQ(popupFrame(c.anchor, c.size, visible), c.expected);
    EXPECT_EQ(popupFrame({{600, 10, 40, 20}, PopupEdge::below, 4}, {200, 100}, std::nullopt),
              (Rect{520, -94, 200, 100}));
}

TEST(Keys, TextForKeysyms) {
    struct Case {
        std::uint32_t keysym;
        std::string text;
    };
    const Case cases[] = {
        {'a', "a"}, {'A', "A"}, {0xe9, "\xc3\xa9"}, {0x010020ac, "\xe2\x82\xac"}, {0xffb7, "7"},
        {keys::returnKey, ""}, {keys::escape, ""}, {0xffe1 /* Shift_L */, ""}, {0x0100d800, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(textForKeysym(c.keysym), c.text) << std::hex << c.keysym;
}

} // namespace geometry_test
