/*
 * Checks the bar that announces an update and the card that offers the Halloween atmosphere, both
 * through real taps on a driver. The bar's fixture stores an older acknowledged build, evaluates a
 * launch and counts how often the notes are asked for. The card's fixture wraps the card in a
 * small page that is rebuilt when the user defaults change, so a dismissal travels from the tap
 * through the binding into the defaults and back to the page. Because work is posted to the loop,
 * the card's helpers run it and update the driver before a test looks. A last test measures the
 * pumpkin's glow.
 */
#include "AppFixture.h"

#include "platform/foundation/ProcessRunner.h"
#include "platform/ui/Shape.h"
#include "platform/ui/Stack.h"
#include "platform/ui/State.h"
#include "platform/ui/ViewDriver.h"
#include "support/SnapshotSupport.h"
#include "ui/design/HalloweenNoticeView.h"
#include "ui/timer/ReleaseNoticeBar.h"
#include "updates/ReleaseNotice.h"

#include <gtest/gtest.h>

namespace orvane::notice_views_test {
namespace {

using namespace platform::ui;

// The text of the view that carries `help` as its tooltip.
std::string helpedText(ViewDriver& d, const std::string& help) {
    // Gives the text only when exactly one view has the tooltip. None or several give "", so a
    // doubled control fails the comparison just as a missing one does.
    auto found = d.findAll([&](const Node& n) { return n.help == help; });
    return found.size() == 1 ? found.front().text() : "";
}

struct Bar : testing::AppFixture {
    platform::FakeProcessRunner runner;
    std::unique_ptr<ReleaseNotice> notice;
    int presented = 0;

    // Stores the build before the given one as acknowledged (57 stores 56), so the launch
    // evaluated next counts as an update. Every call replaces the fixture's notice, and later
    // checks on notice mean the newest one.
    std::unique_ptr<ViewDriver> updatedTo(const std::string& version, std::int64_t build, double width = 440) {
        defaults.set(ReleaseNotice::lastAcknowledgedBuildKey, build - 1);
        notice = std::make_unique<ReleaseNotice>(version, build, defaults, runner, loop);
        notice->evaluateLaunch(true);
        notice->whatsNewPresenter = [this] { ++presented; };
        return std::make_unique<ViewDriver>(ReleaseNoticeBar{*notice}, Size{width, 44}, Environment{}.withRunLoop(loop));
    }
};

// One tap has to do both things: present the notes once, and acknowledge the build so that the
// notice is gone and 57 is stored.
TEST_F(Bar, TheUpdatedVariantOpensWhatsNewAfterAcknowledging) {
    auto d = updatedTo("1.2.2", 57);
    Inspected message = d->text("Updated to ORVANE 1.2.2 (Build 57)");
    ASSERT_TRUE(message);
    EXPECT_EQ(message.font().face, "Figtree-Medium");
    EXPECT_EQ(helpedText(*d, "Shows what changed in this version"), "What's new");
    EXPECT_DOUBLE_EQ(d->root().frame().height, 44);
    int changes = 0;
    auto watch = notice->objectWillChange.connect([&] { ++changes; });

    d->tap(d->label("What's new"));
    EXPECT_EQ(presented, 1);
    EXPECT_FALSE(notice->hasNotice());
    EXPECT_EQ(changes, 1);  // the badge and the popover hear it
    EXPECT_EQ(defaults.integerValue(ReleaseNotice::lastAcknowledgedBuildKey), 57);
}

TEST_F(Bar, DismissingOnlyAcknowledgesAndTheNextLaunchShowsNothing) {
    auto d = updatedTo("1.2.2", 57);
    Inspected dismiss = d->label("Dismiss update notice");
    ASSERT_TRUE(dismiss);
    EXPECT_DOUBLE_EQ(dismiss.frame().width, 24);
    EXPECT_DOUBLE_EQ(dismiss.frame().height, 24);
    d->tap(dismiss);
    EXPECT_EQ(presented, 0);
    EXPECT_FALSE(notice->hasNotice());
    EXPECT_EQ(defaults.integerValue(ReleaseNotice::lastAcknowledgedBuildKey), 57);
    // A second notice over the same defaults stands for the next launch. The stored 57 now equals
    // its build, so nothing is left to announce.
    ReleaseNotice next("1.2.2", 57, defaults, runner, loop);
    next.evaluateLaunch(true);
    EXPECT_FALSE(next.hasNotice());
}

// Three widths walk through the stages: at 440 the text fits at full scale, at 290 the longer
// version shrinks to somewhere from 0.85 up to 1, and at 200 it has reached the 0.85 floor and is
// cut.
TEST_F(Bar, ALongMessageShrinksThenTruncatesOnOneLine) {
    auto wide = updatedTo("1.2.2", 57, 440);
    Inspected full = wide->text("Updated to ORVANE 1.2.2 (Build 57)");
    EXPECT_DOUBLE_EQ(full.textScale(), 1);
    EXPECT_FALSE(full.isTruncated());
    // The height of one line at full scale, the upper bound for the cut text below; a second line
    // would exceed it by far more than the half point allowed.
    double lineHeight = full.frame().height;

    auto narrow = updatedTo("1.2.2-release-candidate", 57, 290);
    Inspected shrunk = narrow->text("Updated to ORVANE 1.2.2-release-candidate (Build 57)");
    EXPECT_LT(shrunk.textScale(), 1);
    EXPECT_GE(shrunk.textScale(), 0.85);

    auto tiny = updatedTo("1.2.2-release-candidate", 57, 200);
    Inspected cut = tiny->text("Updated to ORVANE 1.2.2-release-candidate (Build 57)");
    EXPECT_TRUE(cut.isTruncated());
    EXPECT_NEAR(cut.textScale(), 0.85, 0.01);
    EXPECT_LE(cut.frame().height, lineHeight + 0.5);  // never wraps
}

TEST_F(Bar, TheAvailableVariantNamesTheNewVersion) {
    auto d = updatedTo("1.2.2", 57);
    // Set on a bar that already shows the updated variant, so this also covers the change from one
    // message to the other. The tooltip stays the same and only the button's title differs.
    notice->setAvailableVersion("1.3.0");
    EXPECT_TRUE(d->text("ORVANE 1.3.0 is available"));
    EXPECT_EQ(helpedText(*d, "Shows what changed in this version"), "Update");
    // Nowhere to buy it here: it shows what changed, like the updated variant.
    d->tap(d->label("Update"));
    EXPECT_EQ(presented, 1);
}

// The Today page's card with its dismissal kept in the standard user defaults, as the page keeps it.
struct Card : testing::AppFixture {
    std::unique_ptr<ViewDriver> driver;
    // A flag that was never stored reads as false, which is why a new user sees the card. Writing
    // goes straight to the defaults, whose change signal rebuilds the page.
    Binding<bool> dismissed{[this] { return defaults.boolValue(halloweenNoticeDismissedKey).value_or(false); },
                            [this](bool value) { defaults.set(halloweenNoticeDismissedKey, value); }};
    platform::Published<bool> onPage{true};

    // Rebuilt when the stored flag changes, as application storage is.
    struct Page {
        // A plain pointer back to the fixture, which owns the driver that shows this page.
        Card* fixture;
        View body(Context& context) const {
            // Both are observed before the early return below, so the body depends on them whether
            // or not the card is part of it.
            context.observe(fixture->defaults.changed);
            context.observe(fixture->onPage);
            if (!fixture->onPage.get()) return View();
            // Between two bars, so that the space it takes shows.
            return VStack(8, {
                                 Rectangle().fill(Color::black()).frame(520, 10),
                                 HalloweenNoticeView{fixture->c(), fixture->dismissed},
                                 Rectangle().fill(Color::black()).frame(520, 10).accessibilityIdentifier("below"),
                             });
        }
    };

    // Runs the loop and updates once before handing the driver over, so that anything the card
    // does on first appearing, such as dismissing itself, is finished when the test looks.
    ViewDriver& open() {
        driver = std::make_unique<ViewDriver>(Page{this}, Size{560, 120}, Environment{}.withRunLoop(loop));
        loop.runUntilIdle();
        driver->update();
        return *driver;
    }
    // Updates first, so the answer reflects the current state and not the last drawing.
    bool shown() {
        driver->update();
        return bool(driver->text("An autumn evening in your forest"));
    }
    void setDecorations(bool on) {
        WallpaperSettings settings = c().wallpaperSettings().get();
        settings.halloweenDecorationsEnabled = on;
        // A failed assertion here leaves only this helper; the calling test goes on.
        ASSERT_TRUE(c().saveWallpaperSettings(settings));
        loop.runUntilIdle();
        // Tests may set the decorations before the page is opened, when there is no driver yet.
        // The loop runs again afterwards for work that the update itself posts.
        if (driver) driver->update();
        loop.runUntilIdle();
    }
    // Tells "never stored" from "stored as false": EXPECT_FALSE(stored()) passes only if nothing
    // was written at all.
    std::optional<bool> stored() { return defaults.boolValue(halloweenNoticeDismissedKey); }
};

// Dismissing stores the flag and hides the card but must not touch the decorations, which stay
// off.
TEST_F(Card, ANewUserSeesItAndDismissingItIsForGood) {
    auto& d = open();
    ASSERT_TRUE(shown());
    EXPECT_TRUE(d.text("Twilight, autumn leaves and pumpkin lanterns. Turn on the Halloween atmosphere in Wallpaper & look."));
    EXPECT_EQ(d.text("An autumn evening in your forest").font().face, "Figtree-SemiBold");
    EXPECT_DOUBLE_EQ(d.label("Dismiss Halloween notice").frame().width, 28);
    EXPECT_TRUE(d.label("Turn on Halloween atmosphere"));
    d.tap(d.label("Dismiss Halloween notice"));
    loop.runUntilIdle();
    EXPECT_EQ(stored(), true);
    EXPECT_FALSE(shown());
    EXPECT_FALSE(c().wallpaperSettings().get().halloweenDecorationsEnabled);
}

// The flag may be stored only once the settings are saved. With writes failing, the card stays,
// nothing is stored and the controller holds the error; the second tap succeeds. Turning the
// decorations off again then shows that the flag, and not the setting, keeps the card away.
TEST_F(Card, TurningOnHidesItForGoodButAFailedSaveLeavesItToTryAgain) {
    auto& d = open();
    writesFail = true;
    d.tap(d.label("Turn on Halloween atmosphere"));
    loop.runUntilIdle();
    EXPECT_TRUE(shown());
    EXPECT_FALSE(stored());
    EXPECT_FALSE(c().wallpaperSettings().get().halloweenDecorationsEnabled);
    EXPECT_EQ(c().persistenceErrorMessage().get(), "ORVANE could not save wallpaper settings.");

    writesFail = false;
    d.tap(d.label("Turn on Halloween atmosphere"));
    loop.runUntilIdle();
    EXPECT_TRUE(c().wallpaperSettings().get().halloweenDecorationsEnabled);
    EXPECT_EQ(stored(), true);
    setDecorations(false);
    EXPECT_FALSE(shown());
}

TEST_F(Card, DecorationsTurnedOnElsewhereWhileItIsShownDismissIt) {
    open();
    ASSERT_TRUE(shown());
    setDecorations(true);
    EXPECT_EQ(stored(), true);
    setDecorations(false);
    EXPECT_FALSE(shown());
}

// The decorations are on before the page exists, so the card has to store its dismissal without
// ever having been seen.
TEST_F(Card, DecorationsAlreadyOnWhenItFirstAppearsDismissItUnseen) {
    setDecorations(true);
    auto& d = open();
    EXPECT_FALSE(shown());
    EXPECT_EQ(stored(), true);
    // Nothing, not even space or spacing.
    EXPECT_DOUBLE_EQ(d.identifier("below").frame().y - d.root().find([](const Node& n) { return n.kind() == NodeKind::shape; }).frame().y, 18);
    setDecorations(false);
    EXPECT_FALSE(shown());
}

// With the card off the page, the same change that dismisses a visible card must leave the flag
// unwritten.
TEST_F(Card, OffThePageItNeitherShowsNorReacts) {
    open();
    onPage.set(false);
    loop.runUntilIdle();
    setDecorations(true);
    EXPECT_FALSE(stored());
}

// For a pumpkin 40 wide the glow is 44 by 12.8, so it shows 2 points on either side. It shares the
// pumpkin's bottom edge and its middle.
TEST(HalloweenPumpkin, TheGlowSitsAtItsFootWiderThanThePumpkin) {
    ViewDriver d(HalloweenPumpkinView{40}, {80, 80});
    // The glow is taken as the first shape in the tree, so a shape added before it would be
    // measured in its place.
    auto glow = d.findAll([](const Node& n) { return n.kind() == NodeKind::shape; });
    ASSERT_FALSE(glow.empty());
    Rect frame = glow.front().frame();
    EXPECT_NEAR(frame.width, 44, 0.01);
    EXPECT_NEAR(frame.height, 12.8, 0.01);
    auto pumpkin = d.findAll([](const Node& n) { return std::string(n.kindName()).find("AssetSpriteView") != std::string::npos; });
    ASSERT_EQ(pumpkin.size(), 1u);
    Rect whole = pumpkin.front().frame();
    EXPECT_NEAR(frame.maxY(), whole.maxY(), 0.01);
    EXPECT_NEAR(frame.midX(), whole.midX(), 0.01);
    EXPECT_DOUBLE_EQ(whole.width, 40);
}

} // namespace
} // namespace orvane::notice_views_test
