/*
 * Checks the pet's whole view inside its window: the chips that appear on hover, the large text
 * layout, the line spoken after a focus, the audio controls and the fit at the window's edges. The
 * tests act through the real session and pet controllers on a fake clock, then read the built view
 * back by label, identifier, opacity or pixels. View and window affect each other, since a new
 * text size or session mode in the view resizes the panel. Several tests therefore count the
 * panel's frame changes to tell a jump from an animation.
 */
#include "PetViewFixture.h"

#include "audio/SpotifyPlaybackController.h"
#include "platform/ui/Animation.h"
#include "platform/ui/DynamicTypeSize.h"
#include "session/FocusAppController.h"
#include "support/SnapshotSupport.h"
#include "support/TestPaths.h"
#include "ui/companion/FennoluxPetWindowController.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace orvane::testing {
namespace {

using ui::DynamicTypeSize;

struct PetViewTest : PetViewFixture {
    // Asks the accessibility tree, not the built nodes: driver->label finds a chip even while it
    // is invisible, and this must not.
    bool isAccessible(const std::string& label) {
        for (const auto& e : flatten(driver->accessibilityElements()))
            if (e.label == label) return true;
        return false;
    }
    // Lists each element before its children, at any depth: a with the child b, followed by c,
    // gives a, b, c.
    static std::vector<ui::AccessibilityElement> flatten(const std::vector<ui::AccessibilityElement>& elements) {
        std::vector<ui::AccessibilityElement> all;
        for (const auto& e : elements) {
            all.push_back(e);
            auto below = flatten(e.children);
            all.insert(all.end(), below.begin(), below.end());
        }
        return all;
    }
    double chipOpacity() { return driver->identifier("pibbet.chips").opacity(); }
    // Measured from the bottom of the current window, so the point stays on the pet, away from the
    // chips at the top, whatever size the panel has.
    void hoverPet() { driver->hover({size().width / 2, size().height - 40}); }
    // Changes a copy of the current settings and saves it whole, so the values not touched by the
    // change are kept. The loop then runs so that followers of the settings have heard of it.
    void saveWallpaper(const std::function<void(WallpaperSettings&)>& change) {
        auto settings = c().wallpaperSettings().get();
        change(settings);
        c().saveWallpaperSettings(settings);
        engine.loop.runUntilIdle();
    }
};

TEST_F(PetViewTest, TheChipsStayInvisibleAndInertUntilHovered) {
    startView();
    EXPECT_EQ(chipOpacity(), 0);
    EXPECT_FALSE(isAccessible("Hide Pibbet"));
    auto chip = driver->label("Hide Pibbet").frame();
    bool onChip = false;
    // The hit may be a node deep inside the chip, so the label is looked for on every ancestor
    // too. When nothing is hit the loop does not run, which also counts as not on the chip.
    for (auto hit = driver->hitTest({chip.x + chip.width / 2, chip.y + chip.height / 2}); hit; hit = hit.parent())
        onChip = onChip || hit.node().accessibility.label == std::optional<std::string>("Hide Pibbet");
    EXPECT_FALSE(onChip);

    hoverPet();
    // 0.07 s falls inside the fade. The 0.1 s that follow make 0.17 s, by which it must be over.
    driver->advance(0.07);
    EXPECT_GT(chipOpacity(), 0);
    EXPECT_LT(chipOpacity(), 1);
    driver->advance(0.1);
    EXPECT_EQ(chipOpacity(), 1);
    EXPECT_TRUE(isAccessible("Hide Pibbet"));

    driver->leaveWindow();
    driver->advance(0.2);
    EXPECT_EQ(chipOpacity(), 0);
    saveWallpaper([](WallpaperSettings& s) { s.reduceMotion = true; });
    hoverPet();
    // Only an update, no time: a fade would still be at its start here.
    driver->update();
    EXPECT_EQ(chipOpacity(), 1);   // at once with reduced motion
}

// The pointer coming and going builds again the part it changes (the chips over the pet, the
// handle over the foot bar), and leaves the rest of the pet as it was built (its nodes, their
// layout and their drawings).
TEST_F(PetViewTest, AHoverBuildsOnlyThePartItChangesAgain) {
    startView();
    // Nodes are told apart by address: a part that was built again has a new one. The kept
    // pointers are only compared, never followed, because the node behind them may be gone.
    auto node = [&](const char* identifier) { return &driver->identifier(identifier).node(); };
    const auto* handle = node("pibbet.footHandle");
    const auto* chips = node("pibbet.chips");
    const auto* sprite = &driver->label("Pibbet").node();
    hoverPet();
    driver->advance(0.2);
    EXPECT_EQ(chipOpacity(), 1);
    EXPECT_NE(node("pibbet.chips"), chips);
    EXPECT_EQ(node("pibbet.footHandle"), handle);

    // The rebuilt chips become the new reference. Going from the pet to the foot bar does not
    // leave the pet, so they must not be built a second time.
    chips = node("pibbet.chips");
    auto bar = driver->label("Open timer setup").frame();
    driver->hover({bar.midX(), bar.midY()});
    driver->advance(0.2);
    EXPECT_EQ(driver->identifier("pibbet.footHandle").frame().width, 42);
    EXPECT_NE(node("pibbet.footHandle"), handle);
    EXPECT_EQ(node("pibbet.chips"), chips);
    EXPECT_EQ(&driver->label("Pibbet").node(), sprite);
}

// A chip's label names what a tap will do, so it reads opposite to the state: "Allow floating
// panels above Pibbet" means that the pet is pinned now. After a tap the chip must be looked up by
// its other label.
TEST_F(PetViewTest, TheChipsTogglePinningTheWorldAndThePet) {
    startView();
    hoverPet();
    driver->advance(0.2);

    // Keep on top: pinned from the start.
    EXPECT_TRUE(driver->label("Allow floating panels above Pibbet"));
    driver->tap(driver->label("Allow floating panels above Pibbet"));
    EXPECT_FALSE(pet->isPinnedAboveOtherFloatingWindows());
    EXPECT_TRUE(driver->label("Keep Pibbet above other floating panels"));

    // The world: hidden and shown again through the saved settings.
    driver->tap(driver->label("Hide world from desktop"));
    // The loop must run before the saved setting and the chip's new label are read.
    engine.loop.runUntilIdle();
    EXPECT_TRUE(c().wallpaperSettings().get().isWallpaperHidden);
    auto showWorld = driver->label("Show world on desktop");
    ASSERT_TRUE(showWorld);
    EXPECT_TRUE(showWorld.find([](const ui::Node& n) { return n.help && *n.help == "Show world on desktop"; }));
    driver->tap(showWorld);
    engine.loop.runUntilIdle();
    EXPECT_FALSE(c().wallpaperSettings().get().isWallpaperHidden);

    // Only the hide chip shows its title.
    EXPECT_EQ(driver->texts("Hide Pibbet").size(), 1u);
    EXPECT_TRUE(driver->texts("Keep on top").empty());
    EXPECT_TRUE(driver->texts("Hide world").empty());
    driver->tap(driver->label("Hide Pibbet"));
    EXPECT_FALSE(pet->isVisible());
}

TEST_F(PetViewTest, PinnedAndHiddenChipsAreHighlighted) {
    startView();
    hoverPet();
    driver->advance(0.2);
    // Takes the first shape found below the label's node, which is the chip's background.
    auto fillOf = [&](const char* label) { return driver->label(label).find([](const ui::Node& n) { return n.kind() == ui::NodeKind::shape; }).fill(); };
    auto pinned = fillOf("Allow floating panels above Pibbet");
    auto world = fillOf("Hide world from desktop");
    // Both fills are optional, so they are checked before the lines below read them.
    ASSERT_TRUE(pinned && world);
    EXPECT_EQ(ui::Color(*pinned).hexString(), "#2B3826");   // the highlighted fill in dark
    EXPECT_NE(ui::Color(*world).hexString(), "#2B3826");
}

TEST_F(PetViewTest, TextSizeSwitchesTheLargeLayoutOnceWithoutAnimation) {
    startView();
    int resizes = 0;
    auto watching = pet->panel()->frameChanged.connect([&](const display::Rect&) { ++resizes; });
    driver->changeEnvironment([](ui::Environment& e) { e.set<ui::DynamicTypeSizeKey>(DynamicTypeSize::xSmall); });
    // Both sizes keep the standard layout, so going from one to the other must not touch the
    // panel.
    driver->changeEnvironment([](ui::Environment& e) { e.set<ui::DynamicTypeSizeKey>(DynamicTypeSize::xxLarge); });
    driver->update();
    EXPECT_FALSE(pet->usesLargeTextLayout());
    EXPECT_EQ(resizes, 0);

    driver->changeEnvironment([](ui::Environment& e) { e.set<ui::DynamicTypeSizeKey>(DynamicTypeSize::xxxLarge); });
    driver->update();
    EXPECT_TRUE(pet->usesLargeTextLayout());
    EXPECT_EQ(frame().width, 256);   // already there: no animation
    EXPECT_EQ(frame().height, 300);
    driver->changeEnvironment([](ui::Environment& e) { e.set<ui::DynamicTypeSizeKey>(DynamicTypeSize::accessibility3); });
    driver->update();
    // One change for both large sizes: the first resized the panel in a single step, and the
    // second found the large layout already in use. An animated resize would have counted several.
    EXPECT_EQ(resizes, 1);
    driver->changeEnvironment([](ui::Environment& e) { e.set<ui::DynamicTypeSizeKey>(DynamicTypeSize::large); });
    driver->update();
    EXPECT_FALSE(pet->usesLargeTextLayout());
    EXPECT_EQ(frame().height, 260);
}

TEST_F(PetViewTest, AModeChangeClosesTheActionCardWithAnAnimatedResize) {
    startView();
    c().startFocus();
    engine.loop.runUntilIdle();
    pet->toggleActions();
    engine.loop.advance(0.3);
    ASSERT_EQ(frame().height, 312);
    driver->update();
    // Connected only after the card has finished opening, so the count holds just the steps of the
    // closing.
    int steps = 0;
    auto watching = pet->panel()->frameChanged.connect([&](const display::Rect&) { ++steps; });
    finishActiveSession();
    // The panel's animation steps leave the fake wall clock a hair behind: the next tick ends it.
    engine.loop.advance(1);
    driver->update();
    engine.loop.advance(0.3);
    EXPECT_FALSE(pet->showsActions());
    EXPECT_EQ(frame().height, 260);
    EXPECT_GT(steps, 1);   // animated: several steps on the way down
}

TEST_F(PetViewTest, AJustCompletedFocusShowsForTheRestOfItsEffect) {
    start();
    c().startFocus();
    finishActiveSession();   // half a second after the completion
    ASSERT_TRUE(c().completionEffect().get());
    ASSERT_TRUE(c().pendingBreakKind().get());
    // The view starts 1.0 s into the 1.2 s effect. At 1.15 s the line still shows, at 1.25 s it is
    // gone. A view that counted from its own start would keep it until 2.2 s.
    engine.loop.advance(0.5);
    startView();
    EXPECT_EQ(speech(), "One new tree. Look outside.");
    driver->advance(0.15);
    EXPECT_EQ(speech(), "One new tree. Look outside.");
    driver->advance(0.1);
    EXPECT_EQ(speech(), "Break ready. Take it when it fits.");
}

TEST_F(PetViewTest, AnOldEffectOrOneWithoutAPendingBreakShowsNothing) {
    start();
    c().startFocus();
    finishActiveSession();
    engine.loop.advance(1);   // 1.5 s after the start of a 1.2 s effect
    startView();
    EXPECT_EQ(speech(), "Break ready. Take it when it fits.");
    // Drops the first view so that the next startView builds one that has seen nothing of the
    // earlier effect.
    driver.reset();

    // The second case needs a fresh effect without a pending break: the ready break is started and
    // cancelled, a new focus completes, and its break is skipped.
    c().startBreak();
    c().cancelSession();
    c().startFocus();
    finishActiveSession();
    c().skipBreak();
    engine.loop.runUntilIdle();
    // The effect must still be there, or the missing line would only show that it had run out.
    ASSERT_TRUE(c().completionEffect().get());
    startView();
    EXPECT_NE(speech(), "One new tree. Look outside.");
}

TEST_F(PetViewTest, HidingAndShowingThePetStartsItsViewAfresh) {
    start();
    // The host is built before the pet is shown, because the test is about the host putting the
    // pet's view in and taking it out.
    driver = std::make_unique<ui::ViewDriver>(ui::View(FennoluxPetHostView{c(), *pet}), size(), ui::Environment{}.withRunLoop(engine.loop));
    EXPECT_TRUE(driver->findAll([](const ui::Node& n) { return n.accessibility.label && *n.accessibility.label == "Pibbet"; }).empty());
    pet->show();
    engine.loop.runUntilIdle();
    hoverPet();
    driver->advance(0.2);
    EXPECT_EQ(chipOpacity(), 1);
    pet->hide();
    driver->update();
    pet->show();
    driver->update();
    // The pointer was never sent away, so hidden chips mean that the hover was forgotten along
    // with the old view.
    EXPECT_EQ(chipOpacity(), 0);
}

TEST_F(PetViewTest, TheAudioCompanionShowsSpotifyWhileItOwnsThePlayback) {
    startView();
    EXPECT_FALSE(driver->label("Open on YouTube"));
    EXPECT_FALSE(driver->label("Open Spotify"));
    pet->applyAudioPresentation({true, true});
    follow();
    EXPECT_TRUE(driver->label("Open on YouTube"));
    EXPECT_FALSE(driver->label("Open Spotify"));

    // Owning the playback is enough: the chosen source stays YouTube.
    c().sessionAudio().spotify().isOwned.set(true);
    pet->applyAudioPresentation({true, false});
    follow();
    // Makes sure the source was not switched to Spotify, so that only the ownership can explain
    // the controls below.
    ASSERT_NE(c().wallpaperSettings().get().focusSound.source, FocusSoundSource::spotify);
    EXPECT_TRUE(driver->label("Open Spotify"));
    EXPECT_TRUE(driver->label("Stop Spotify audio"));
    EXPECT_FALSE(driver->label("Open on YouTube"));
}

TEST_F(PetViewTest, ReducedMotionFollowsAnyOfItsThreeSources) {
    WallpaperSettings settings;
    EXPECT_FALSE(FennoluxPetView::reducesMotion(false, settings, false));
    EXPECT_TRUE(FennoluxPetView::reducesMotion(true, settings, false));
    EXPECT_TRUE(FennoluxPetView::reducesMotion(false, settings, true));
    // The saved setting comes last because it stays on in this copy. Before it, each of the other
    // two sources is tried alone.
    settings.reduceMotion = true;
    EXPECT_TRUE(FennoluxPetView::reducesMotion(false, settings, false));
}

TEST_F(PetViewTest, LargeTextStartsAboveTheSixStandardSizes) {
    // xxLarge here and xxxLarge below are the two sizes on either side of the limit.
    for (auto s : {DynamicTypeSize::xSmall, DynamicTypeSize::large, DynamicTypeSize::xxLarge}) EXPECT_FALSE(FennoluxPetView::isLargeText(s));
    for (auto s : {DynamicTypeSize::xxxLarge, DynamicTypeSize::accessibility1, DynamicTypeSize::accessibility5})
        EXPECT_TRUE(FennoluxPetView::isLargeText(s));
}

// The chips show whole inside the pet's window above whatever the pet shows, the stage whole at
// its foot, at 1× and 2×: nothing of the chips' row lies above the window's top edge, and drawn,
// the chips' rounded ends show at the window's top edge.
TEST_F(PetViewTest, TheChipsAndThePetLieWholeInsideTheWindowInEveryState) {
    struct State {
        const char* name;
        std::function<void(PetViewTest&)> arrange;
    };
    const State states[] = {
        {"idle", [](PetViewTest&) {}},
        {"a break ready",
         [](PetViewTest& t) {
             t.c().startFocus();
             t.finishActiveSession();
             // Past the 1.2 s completion effect, so that the ready break shows and not the
             // completion.
             t.engine.loop.advance(2);
         }},
        {"a focus running", [](PetViewTest& t) { t.c().startFocus(); }},
        {"the action card",
         [](PetViewTest& t) {
             t.c().startFocus();
             t.engine.loop.runUntilIdle();
             t.pet->toggleActions();
         }},
        {"large text", [](PetViewTest& t) { t.driver->changeEnvironment([](ui::Environment& e) { e.set<ui::DynamicTypeSizeKey>(DynamicTypeSize::accessibility3); }); }},
        {"the video", [](PetViewTest& t) { t.youtube().isPresented.set(true); }},
        // Last: the decorations stay on in the defaults.
        {"Halloween", [](PetViewTest& t) { t.saveWallpaper([](WallpaperSettings& s) { s.halloweenDecorationsEnabled = true; }); }},
    };
    for (const State& state : states) {
        SCOPED_TRACE(state.name);
        startView();
        state.arrange(*this);
        // Order matters: the panel's resize must end before the view follows it, and the chips
        // must have faded in before their frames and pixels are read.
        engine.loop.advance(0.5);
        follow();
        hoverPet();
        driver->advance(0.3);
        ui::Rect chips = driver->identifier("pibbet.chips").frame(), sprite = spriteFrame(), bar = driver->label("Open timer setup").frame();
        EXPECT_GE(chips.y, 0);
        // y grows downwards here, so the sprite must begin at or below the lower edge of the
        // chips.
        EXPECT_GE(sprite.y, chips.maxY());
        EXPECT_LE(bar.maxY(), size().height);
        ui::Rect hide = driver->label("Hide Pibbet").frame();
        for (double scale : {1.0, 2.0}) {
            // One picture for each state and scale, for example pet-chips-idle-2x.png.
            auto png = orvane::test::buildDirectory() / "snapshots" / ("pet-chips-" + std::string(state.name) + "-" + std::to_string(int(scale)) + "x.png");
            std::filesystem::create_directories(png.parent_path());
            // The check below reads the top row 4 points in from the hide chip's left end, turned
            // into pixels: with the chip at x 50, column 54 at 1× and 108 at 2×. The shift by 24
            // leaves the pixel's alpha, which must stay below half of full.
            driver->writePNG(png, scale);
            // A whole chip is round at its top: beside its end the window's top row shows at
            // most its shadow, where a chip cut flat shows its fill.
            EXPECT_LT(pixelOf(png, int((hide.x + 4) * scale), 0) >> 24, 128u) << "the chip is cut at the window's top edge in " << png;
        }
        // Each state starts afresh, so a running session or the large text does not carry over
        // into the next.
        startOver();
    }
}

} // namespace
} // namespace orvane::testing
