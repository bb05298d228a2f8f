/*
 * Checks how the controller sizes, places, animates and stores the pet's panel, and when it counts
 * the pet as seen. A panel exists only after show(); hide() keeps it, while close() drops it, so
 * that the next show() reads the stored place again. Frames are in screen coordinates with y going
 * up, which makes a frame's y the bottom edge where the pet's feet stand. The fake loop must be
 * advanced before an animated resize has reached its end.
 */
#include "PetWindowFixture.h"

#include "platform/foundation/UserDefaults.h"

#include <gtest/gtest.h>

namespace orvane::testing {
namespace {

using display::Rect;
using display::Size;
using Pet = FennoluxPetWindowController;

TEST(FennoluxPetWindowControllerSizes, TwelvePanelSizes) {
    // The heights add up: audio adds 96, the video another 167, the action card 52 and large text
    // 40, with 4 more when the card and large text come together. All four give 260 + 96 + 167 +
    // 52 + 40 + 4 = 619. The width is 340 with audio and 392 with the video, whatever else is on.
    struct Row {
        bool audio, video, actions, large;
        Size size;
    } table[] = {
        {false, false, false, false, {220, 260}}, {false, false, false, true, {256, 300}},
        {false, false, true, false, {260, 312}},  {false, false, true, true, {300, 356}},
        {true, false, false, false, {340, 356}},  {true, false, false, true, {340, 396}},
        {true, false, true, false, {340, 408}},   {true, false, true, true, {340, 452}},
        {true, true, false, false, {392, 523}},   {true, true, false, true, {392, 563}},
        {true, true, true, false, {392, 575}},    {true, true, true, true, {392, 619}},
        // The video counts only with the audio controls.
        {false, true, false, false, {220, 260}},
    };
    for (const auto& r : table)
        EXPECT_EQ(Pet::panelContentSize(r.audio, r.video, r.actions, r.large), r.size)
            << r.audio << r.video << r.actions << r.large;
}

struct PetWindowTest : PetWindowFixture {};

// The first frame follows from a visible frame of 1280 by 776: (1280 - 220) / 2 = 530 and (776 -
// 260) / 2 = 258.
TEST_F(PetWindowTest, ThePanelFloatsAtStatusLevelUntilUnpinned) {
    start();
    EXPECT_FALSE(pet->panel());
    pet->show();
    ASSERT_TRUE(pet->panel());
    const auto& options = panel().options();
    EXPECT_EQ(options.kind, display::WindowKind::panel);
    EXPECT_EQ(options.title, "Pibbet");
    EXPECT_EQ(options.level, display::WindowLevel::status);
    EXPECT_TRUE(options.transparent);
    EXPECT_FALSE(options.acceptsFocus);
    EXPECT_FALSE(options.hidesOnDeactivate);
    EXPECT_EQ(options.onAllDesktops, true);
    EXPECT_TRUE(options.skipTaskbar);
    EXPECT_TRUE(panel().isVisible());
    EXPECT_TRUE(pet->isVisible());
    // Centred in the visible frame at the small size.
    EXPECT_EQ(frame(), (Rect{530, 258, 220, 260}));

    pet->togglePinnedAboveFloatingWindows();
    EXPECT_EQ(defaults.boolValue(Pet::stayAboveNormalWindowsKey), false);
    EXPECT_EQ(panel().options().level, display::WindowLevel::floating);
    // Showing the pet again must keep the chosen level and not go back to the status level.
    pet->hide();
    pet->show();
    EXPECT_EQ(panel().options().level, display::WindowLevel::floating);
}

TEST_F(PetWindowTest, GrowingKeepsTheFeetAndAnimatesOnlyWhenAllowed) {
    start();
    pet->show();
    panel().setFrame({100, 200, 220, 260});
    pet->toggleActions();
    // Animated: not there yet at once, there after 0.18 s.
    EXPECT_EQ(frame(), (Rect{100, 200, 220, 260}));
    // Half of the 0.18 s. The width is between the two sizes, while the middle and the bottom edge
    // stay put in every step.
    engine.loop.advance(0.09);
    Rect halfway = frame();
    EXPECT_GT(halfway.width, 220);
    EXPECT_LT(halfway.width, 260);
    EXPECT_DOUBLE_EQ(halfway.midX(), 210);
    EXPECT_DOUBLE_EQ(halfway.y, 200);
    // The middle is kept at 100 + 110 = 210, so the wider panel starts at 210 - 130 = 80.
    engine.loop.advance(0.2);
    EXPECT_EQ(frame(), (Rect{80, 200, 260, 312}));
    EXPECT_EQ(panel().options().minSize, (Size{220, 260}));
    EXPECT_EQ(panel().options().maxSize, (Size{260, 312}));

    // Reduced motion (either kind) or a hidden panel: at once.
    auto settings = c().wallpaperSettings().get();
    settings.reduceMotion = true;
    c().saveWallpaperSettings(settings);
    pet->toggleActions();
    EXPECT_EQ(frame(), (Rect{100, 200, 220, 260}));
    // The pet's own setting goes off again, so that only the system's can explain the next jump.
    settings.reduceMotion = false;
    c().saveWallpaperSettings(settings);
    c().setSystemReduceMotionEnabled(true);
    pet->toggleActions();
    EXPECT_EQ(frame(), (Rect{80, 200, 260, 312}));
    c().setSystemReduceMotionEnabled(false);
    pet->hide();
    pet->usesLargeTextLayout.set(true);
    // Although true is passed, the hidden panel has its new size at once.
    pet->applyPanelSize(true);
    EXPECT_EQ(frame().size(), (Size{256, 300}));
}

TEST_F(PetWindowTest, ThePanelIsClampedInsideTheVisibleFrameWhenADragEnds) {
    start();
    pet->show();
    pet->beginDrag();
    panel().setFrame({-100, 700, 220, 260});
    pet->endDrag();
    // The margin is 8 on each side: x rises from -100 to 8, and the top edge, at 700 + 260 = 960,
    // comes down to 776 - 8.
    EXPECT_EQ(frame(), (Rect{8, 776 - 8 - 260, 220, 260}));
    EXPECT_EQ(defaults.doubleArray(Pet::frameAutosaveName), (std::vector<double>{8, 508, 220, 260}));

    // A change of screens clamps too, without a drag. The panel does not fit, so it shrinks to 200
    // - 2 * 8 = 184 each way, below its usual smallest size.
    host->setScreens({display::Screen{1, "SMALL", std::nullopt, {0, 0, 200, 200}, {0, 0, 200, 200}, true, 1, std::nullopt}});
    EXPECT_EQ(frame(), (Rect{8, 8, 184, 184}));
}

TEST_F(PetWindowTest, AStoredFrameAndAudioOriginAreRestored) {
    // Only the place is used, not the stored size: the middle is 300 + 150 = 450, and 450 - 110 =
    // 340 for the panel 220 wide.
    defaults.set(Pet::frameAutosaveName, std::vector<double>{300, 100, 300, 400});
    start();
    pet->show();
    // The content size around the stored mid-x, on the stored bottom edge.
    EXPECT_EQ(frame(), (Rect{340, 100, 220, 260}));
    pet->close();
    // The audio origin goes before the stored frame.
    defaults.set(Pet::audioCompanionOriginKey, std::vector<double>{50, 60});
    pet->show();
    EXPECT_EQ(frame().origin(), (display::Point{50, 60}));
    pet->close();
    // Three numbers are not a point, so the value is ignored and the stored frame counts again.
    defaults.set(Pet::audioCompanionOriginKey, std::vector<double>{50, 60, 70});
    pet->show();
    EXPECT_EQ(frame().origin(), (display::Point{340, 100}));
}

TEST_F(PetWindowTest, QuickFocusAnchorsOnTheSpriteStage) {
    start();
    EXPECT_FALSE(pet->quickFocusAnchor());
    pet->show();
    panel().setFrame({100, 200, 220, 260});
    auto anchor = pet->quickFocusAnchor();
    ASSERT_TRUE(anchor);
    // The stage is centred in the panel, 100 + (220 - 144) / 2 = 138, and begins 20 above the
    // bottom edge.
    EXPECT_EQ(anchor->frame, (Rect{138, 220, 144, 156}));
    EXPECT_EQ(anchor->visibleFrame, (Rect{0, 0, 1280, 776}));
    pet->hide();
    EXPECT_FALSE(pet->quickFocusAnchor());
}

TEST_F(PetWindowTest, RenderingIsActiveOnlyWhileSeen) {
    start();
    EXPECT_FALSE(pet->isRenderingActive());
    pet->show();
    EXPECT_TRUE(pet->isRenderingActive());
    // Each condition is taken away by itself and given back, so each one alone must stop the
    // rendering.
    host->setCovered(panel(), true);
    EXPECT_FALSE(pet->isRenderingActive());
    host->setCovered(panel(), false);
    EXPECT_TRUE(pet->isRenderingActive());
    pet->setDisplayAwake(false);
    EXPECT_FALSE(pet->isRenderingActive());
    pet->setDisplayAwake(true);
    pet->setUserSessionActive(false);
    EXPECT_FALSE(pet->isRenderingActive());
    pet->setUserSessionActive(true);
    EXPECT_TRUE(pet->isRenderingActive());
    pet->hide();
    EXPECT_FALSE(pet->isRenderingActive());
    pet->show();
    // The window manager's close hides the pet and keeps the panel.
    EXPECT_FALSE(panel().performClose());
    EXPECT_FALSE(pet->isVisible());
    EXPECT_FALSE(panel().isVisible());
    EXPECT_FALSE(pet->isRenderingActive());
    pet->show();
    pet->close();
    EXPECT_FALSE(pet->panel());
    EXPECT_FALSE(pet->isRenderingActive());
}

// Spotify is available only while the display is awake and the user's session is active, and it is
// asked to reconcile only when that combined answer changes. Setting a value it already has,
// losing the second condition or regaining just one of them asks for nothing.
TEST_F(PetWindowTest, SpotifyHearsOfSleepAndUserSwitchesOnlyOnChange) {
    start();
    auto& s = spotify();
    pet->setDisplayAwake(true);
    EXPECT_EQ(s.reconcileRequests, 0);
    pet->setDisplayAwake(false);
    EXPECT_FALSE(s.available);
    EXPECT_EQ(s.reconcileRequests, 1);
    pet->setUserSessionActive(false);
    EXPECT_EQ(s.reconcileRequests, 1);
    pet->setDisplayAwake(true);
    EXPECT_FALSE(s.available);
    EXPECT_EQ(s.reconcileRequests, 1);
    pet->setUserSessionActive(true);
    EXPECT_TRUE(s.available);
    EXPECT_EQ(s.reconcileRequests, 2);
}

TEST_F(PetWindowTest, ActionsCollapseBeforeQuickFocusAndHiding) {
    start();
    pet->show();
    pet->toggleActions();
    engine.loop.advance(1);
    EXPECT_EQ(frame().size(), (Size{260, 312}));
    pet->openQuickFocus();
    EXPECT_FALSE(pet->showsActions());
    // Read without advancing the loop: this collapse does not animate.
    EXPECT_EQ(frame().size(), (Size{220, 260}));
    EXPECT_EQ(quickFocusRequests, 1);
    pet->toggleActions();
    pet->openTimerConfiguration();
    EXPECT_EQ(timerConfigurationRequests, 1);
    pet->toggleActions();
    pet->hide();
    EXPECT_FALSE(pet->showsActions());
}

} // namespace
} // namespace orvane::testing
