/*
 * Checks what the pet's stage draws and how it answers clicks. Poses are told apart by pixels: the
 * stage is rendered once, and each candidate pose is drawn alone at the sprite's place and
 * measured against it. The tests change the state through the session controller, the pet or the
 * pointer, then let the fake run loop and the view driver catch up before they look. The last test
 * needs no view and checks the choice of the animation alone.
 */
#include "PetViewFixture.h"

#include "model/species/TreeSpecies.h"
#include "session/FocusAppController.h"
#include "ui/companion/FennoluxPetWindowController.h"
#include "ui/design/OrvanePalette.h"

#include <gtest/gtest.h>

namespace orvane::testing {
namespace {

using Anim = FennoluxPetAnimation;

struct PetStageTest : PetViewFixture {
    // How far the stage's pixels lie from `pose` (its first frame) drawn alone at the same place.
    double distanceFrom(Anim pose, const ui::Bitmap& whole) {
        auto f = spriteFrame();
        // Padding by the sprite's x and y inside a top-leading frame of the window's size puts the
        // lone pose on the very pixels it has on the stage, so both bitmaps can be read with the
        // same x and y.
        ui::ViewDriver alone(ui::View(FennoluxPetSpriteView{pose, false, false, false})
                                 .frame(f.width, f.height)
                                 .padding(ui::EdgeInsets{.top = f.y, .leading = f.x})
                                 .frame({.width = size().width, .height = size().height, .alignment = ui::Alignment::topLeading()}),
                             size(), ui::Environment{}.withRunLoop(engine.loop));
        // At scale 1 a point is a pixel, so the sprite's frame can index the bitmap directly.
        auto expected = alone.render(1);
        double distance = 0;
        // Only the sprite's rectangle is compared. Whatever the stage shows elsewhere does not
        // count.
        for (int y = int(f.y); y < int(f.y + f.height); ++y)
            for (int x = int(f.x); x < int(f.x + f.width); ++x) {
                auto a = whole.at(x, y), b = expected.at(x, y);
                // Colours are weighted by their alpha, so two fully transparent pixels are equal
                // whatever colour they carry.
                distance += std::abs(a.r * a.a - b.r * b.a) + std::abs(a.g * a.a - b.g * b.a) + std::abs(a.b * a.a - b.b * b.a);
            }
        return distance;
    }
    // Whether the stage shows `pose` rather than any other pose it could show.
    bool showsPose(Anim pose) {
        auto whole = driver->render(1);
        double own = distanceFrom(pose, whole);
        // The picture need not match the pose exactly, only better than every other pose listed. A
        // tie counts as a failure, so a picture that fits two poses equally well proves nothing.
        // The pose itself is skipped because it would tie with itself.
        for (Anim other : {Anim::idle(), Anim::running(), Anim::runningLeft(), Anim::runningRight(), Anim::look(0), Anim::look(4),
                           Anim::look(8), Anim::look(12)})
            if (!(other == pose) && distanceFrom(other, whole) <= own) return false;
        return true;
    }
    void pointerOnThePet() { pointerAt(0, 0); }
    // The loop runs first so that work waiting on it is done before the driver updates the view.
    void settle() {
        engine.loop.advance(0.1);
        driver->update();
    }
    std::string hint() { return driver->accessibilityElement("Pibbet").hint; }
};

TEST_F(PetStageTest, IdleClicksOpenQuickFocus) {
    startView();
    EXPECT_EQ(hint(), "Click to open Quick Focus or drag to move Pibbet");
    EXPECT_EQ(driver->accessibilityElement("Pibbet").value, "Ready to focus");
    tapPet();
    tapPet();
    EXPECT_EQ(quickFocusRequests, 2);
    EXPECT_FALSE(pet->showsActions());
    // Activating the element through accessibility must do what a click does: this is the third
    // request.
    EXPECT_TRUE(driver->accessibilityActivate(driver->accessibilityElement("Pibbet")));
    EXPECT_EQ(quickFocusRequests, 3);
}

TEST_F(PetStageTest, DuringASessionClicksToggleTheActionCard) {
    startView();
    c().startFocus();
    engine.loop.runUntilIdle();
    EXPECT_EQ(hint(), "Click to show session actions or drag to move Pibbet");
    tapPet();
    EXPECT_TRUE(pet->showsActions());
    // The card's resize takes 0.18 s, so after 0.3 s the panel has its final size before the next
    // tap.
    engine.loop.advance(0.3);
    follow();
    tapPet();
    EXPECT_FALSE(pet->showsActions());

    // A ready break and a just-completed focus toggle the card too.
    finishActiveSession();
    follow();
    tapPet();
    EXPECT_TRUE(pet->showsActions());
    // Two seconds outlast the 1.2 s completion effect.
    engine.loop.advance(2);
    follow();
    ASSERT_FALSE(pet->showsActions());   // the completion's end changed the mode: the card closed
    tapPet();
    EXPECT_TRUE(pet->showsActions());
    // Counted over the whole test: no click during the session, the completion or the ready break
    // opened Quick Focus.
    EXPECT_EQ(quickFocusRequests, 0);
}

TEST_F(PetStageTest, ThePoseRunsWithTheDragLooksAtThePointerOrFollowsThePresentation) {
    startView();
    pointerOnThePet();
    settle();
    EXPECT_TRUE(showsPose(Anim::idle()));

    pointerAt(0, 200);   // straight above
    settle();
    EXPECT_TRUE(showsPose(Anim::look(0)));
    // Look directions go clockwise from straight up, four to a quarter turn: up is 0, right is 4,
    // and left is 12 in the next test.
    pointerAt(200, 0);
    settle();
    EXPECT_TRUE(showsPose(Anim::look(4)));
    int draws = pet->panel()->drawCount();
    (void)draws;

    // The pointer still lies to the right, so a run here shows that the drag goes before the look.
    // With no direction set since the drag began, the pet runs to the right.
    pet->beginDrag();
    settle();
    EXPECT_TRUE(showsPose(Anim::runningRight()));
    pet->dragDirection.set(FennoluxPetDragDirection::left);
    settle();
    EXPECT_TRUE(showsPose(Anim::runningLeft()));
    pet->endDrag();
    settle();
    EXPECT_TRUE(showsPose(Anim::look(4)));   // back at once, without a pointer move

    // Reduced motion goes before both: the pointer has not moved and a drag follows, yet the pet
    // stays idle.
    auto settings = c().wallpaperSettings().get();
    settings.reduceMotion = true;
    c().saveWallpaperSettings(settings);
    settle();
    EXPECT_TRUE(showsPose(Anim::idle()));
    pet->beginDrag();
    settle();
    EXPECT_TRUE(showsPose(Anim::idle()));
}

TEST_F(PetStageTest, TheEyesRestWhileNotRenderingAndResumeWithoutAPointerMove) {
    startView();
    pointerAt(-200, 0);
    settle();
    ASSERT_TRUE(showsPose(Anim::look(12)));
    pet->setDisplayAwake(false);
    settle();
    EXPECT_TRUE(showsPose(Anim::idle()));
    // No pointer move is sent, so the look to the left must come from the place the pointer
    // already had.
    pet->setDisplayAwake(true);
    settle();
    EXPECT_TRUE(showsPose(Anim::look(12)));
}

TEST_F(PetStageTest, AFocusPlaysTheSpriteAtHalfItsFrameRate) {
    startView();
    pointerOnThePet();
    c().startFocus();
    engine.loop.runUntilIdle();
    driver->update();
    ASSERT_TRUE(showsPose(Anim::running()));
    driver->advance(0.15);   // past a full-rate frame, inside a half-rate one
    EXPECT_TRUE(showsPose(Anim::running()));
    // Now 0.27 s in all. showsPose knows only the first frame of a pose, so it says no as soon as
    // the second frame is up.
    driver->advance(0.12);
    EXPECT_FALSE(showsPose(Anim::running()));
}

TEST_F(PetStageTest, TheTreeBadgeGrowsWithTheFocus) {
    startView();
    EXPECT_FALSE(has("pibbet.treeBadge"));
    EXPECT_FALSE(FennoluxPetView::growingTreeImage(c()));
    c().startFocus();
    engine.loop.runUntilIdle();
    driver->update();
    EXPECT_TRUE(has("pibbet.treeBadge"));
    // The badge shows the species the session will reward, or the selected one when the session
    // names none.
    const TreeSpecies& species = TreeSpecies::resolve(c().activeSession().get()->rewardTreeSpeciesID.value_or(c().settings().get().selectedTreeSpeciesID));
    EXPECT_EQ(FennoluxPetView::growingTreeImage(c()), species.sproutAssetPath.value_or(species.assetPath));
    double total = c().timer().activeSession->plannedDurationSeconds;
    engine.loop.advance(total * 0.49);
    EXPECT_LT(c().timerProgress().get(), 0.5);
    EXPECT_EQ(FennoluxPetView::growingTreeImage(c()), species.sproutAssetPath.value_or(species.assetPath));
    // 0.49 and 0.02 of the planned time make 0.51, just past the half where the sprout gives way
    // to the sapling. A species without a picture for a stage falls back to its main one.
    engine.loop.advance(total * 0.02);
    EXPECT_GE(c().timerProgress().get(), 0.5);
    EXPECT_EQ(FennoluxPetView::growingTreeImage(c()), species.saplingAssetPath.value_or(species.assetPath));
    finishActiveSession();
    driver->update();
    EXPECT_FALSE(has("pibbet.treeBadge"));
}

TEST_F(PetStageTest, TheFootBarHandleGrowsWhenHoveredAndTurnsGreenWhileDragging) {
    startView();
    auto handle = [&] { return driver->identifier("pibbet.footHandle"); };
    EXPECT_EQ(handle().frame().width, 34);
    EXPECT_EQ(handle().frame().height, 4);
    auto bar = driver->label("Open timer setup").frame();
    driver->hover({bar.x + bar.width / 2, bar.y + bar.height / 2});
    driver->advance(0.2);
    EXPECT_EQ(handle().frame().width, 42);
    EXPECT_EQ(handle().frame().height, 5);
    EXPECT_EQ(*handle().fill(), OrvanePalette::textSecondary().opacity(0.72).resolve(ui::ColorScheme::dark));
    pet->beginDrag();
    driver->update();
    EXPECT_EQ(ui::Color(*handle().fill()).hexString(ui::ColorScheme::dark), "#AEBF92");
    pet->endDrag();
    // The tap and the accessibility activation each make one request, hence 2 below.
    driver->tap({bar.x + bar.width / 2, bar.y + bar.height / 2});
    EXPECT_TRUE(driver->accessibilityActivate(driver->accessibilityElement("Open timer setup")));
    EXPECT_EQ(timerConfigurationRequests, 2);
}

TEST_F(PetStageTest, ThePumpkinFollowsTheHalloweenSettingWithoutTakingClicks) {
    startView();
    EXPECT_FALSE(has("pibbet.pumpkin"));
    auto settings = c().wallpaperSettings().get();
    settings.halloweenDecorationsEnabled = true;
    c().saveWallpaperSettings(settings);
    driver->update();
    ASSERT_TRUE(has("pibbet.pumpkin"));
    auto pumpkin = driver->identifier("pibbet.pumpkin").frame();
    auto sprite = spriteFrame();
    // A point 4 inside the corner where pumpkin and sprite overlap: from the left edge lying
    // further right and the bottom edge lying higher. With left edges at 10 and 38, x is 42. A
    // pumpkin that took the tap would leave the request count at 0.
    ui::Point inBoth{std::max(pumpkin.x, sprite.x) + 4, std::min(pumpkin.y + pumpkin.height, sprite.y + sprite.height) - 4};
    driver->tap(inBoth);
    EXPECT_EQ(quickFocusRequests, 1);
}

TEST_F(PetStageTest, WithoutAPanelThereIsNoCentreToLookFrom) {
    start();
    EXPECT_FALSE(FennoluxPetView::mouseLookPetCenter(*pet));
    pet->show();
    auto centre = FennoluxPetView::mouseLookPetCenter(*pet);
    ASSERT_TRUE(centre);
    EXPECT_EQ(centre->x, frame().x + frame().width / 2);
    // The screen's y goes up from the bottom edge, so the centre lies 98 above the feet. That is
    // the middle of the Quick Focus anchor: for a panel at y 200 it starts at 220 and is 156 high,
    // and 220 + 78 = 298.
    EXPECT_EQ(centre->y, frame().y + 98);
}

TEST(PetCurrentAnimation, FirstMatchWins) {
    auto look = FennoluxPetPresentation{};
    look.animation = Anim::idle();
    look.allowsMouseLook = true;
    auto still = look;
    still.allowsMouseLook = false;
    still.animation = Anim::running();
    struct Case {
        FennoluxPetPresentation presentation;
        bool dragging, left, reduces;
        std::optional<int> direction;
        Anim expected;
    };
    // The third row sets dragging, reduced motion and a direction together and still expects idle,
    // so reduced motion comes first. Then come the drag, the look, and last the presentation's own
    // animation, used when there is no direction or the presentation does not allow looking.
    for (const Case& c : {
             Case{look, true, true, false, 3, Anim::runningLeft()},
             Case{look, true, false, false, 3, Anim::runningRight()},
             Case{look, true, false, true, 3, Anim::idle()},
             Case{look, false, false, false, 3, Anim::look(3)},
             Case{look, false, false, false, std::nullopt, Anim::idle()},
             Case{still, false, false, false, 3, Anim::running()},
         })
        EXPECT_EQ(FennoluxPetView::currentAnimation(c.presentation, c.dragging, c.left, c.reduces, c.direction), c.expected);
}

} // namespace
} // namespace orvane::testing
