// The pages and notices in both appearances, kept as loose snapshots (tests/app/snapshots).

#include "AppFixture.h"

#include "app/notices/WhatsNewView.h"
#include "app/onboarding/OnboardingView.h"
#include "platform/foundation/ProcessRunner.h"
#include "platform/ui/Stack.h"
#include "platform/ui/ViewDriver.h"
#include "support/SnapshotSupport.h"
#include "ui/design/HalloweenNoticeView.h"
#include "ui/design/OrvaneDesign.h"
#include "ui/timer/ReleaseNoticeBar.h"
#include "updates/ReleaseNotice.h"

#include <gtest/gtest.h>

namespace orvane::looks_test {
namespace {

using namespace platform::ui;

// Builds the pages and takes their pictures. both() leaves the stored theme and the driver on the
// dark appearance, but sets the two again for every picture, so the tests need not restore them in
// between.
struct Looks : testing::AppFixture {
    // Themed roots follow the stored theme; the others take the driver's appearance.
    void both(ViewDriver& d, const std::string& name) {
        // Each turn yields one picture, so "onboarding-welcome" becomes "onboarding-welcome-light"
        // and then "onboarding-welcome-dark". The theme and the scheme change together, and the
        // loop runs before the update, so that whatever the stored theme sets off has happened
        // when the picture is taken.
        for (auto [theme, scheme, suffix] : {std::tuple{"cream", ColorScheme::light, "-light"}, std::tuple{"dark", ColorScheme::dark, "-dark"}}) {
            defaults.set(orvaneAppearanceThemeKey, theme);
            d.setColorScheme(scheme);
            loop.runUntilIdle();
            d.update();
            snapshot(d, name + suffix);
        }
    }
    // The view keeps the plain pointer to the update controller, so the caller has to hold that
    // controller for as long as it uses the driver.
    ViewDriver onboarding(OnboardingStep step, UpdateController* updates = nullptr) {
        return ViewDriver(OnboardingView{.controller = c(), .updates = updates, .onFinished = [] {}, .step = step,
                                         .displayMode = WallpaperDisplayMode::mainScreen, .notifyAboutUpdates = true},
                          {880, 600}, Environment{}.withRunLoop(loop));
    }
    // The padding goes on before the width, so the width given includes the 16 points on either
    // side and can equal the driver's own width.
    static View onCanvas(View content, double width) {
        return VStack({content}).padding(16).frame({.width = width}).background(View(OrvanePalette::canvas()));
    }
};

TEST_F(Looks, OnboardingPages) {
    auto welcome = onboarding(OnboardingStep::welcome);
    both(welcome, "onboarding-welcome");

    auto display = onboarding(OnboardingStep::display);
    both(display, "onboarding-display");
    // Inside its own initializer the local name already hides the fixture's method, hence this->.
    auto updates = this->updates();
    auto withUpdates = onboarding(OnboardingStep::display, updates.get());
    EXPECT_TRUE(withUpdates.label("Notify me when an update is available"));
    both(withUpdates, "onboarding-display-updates");
    // Set only after the ordinary pictures, so that Continue fails to save and the page stays with
    // its error line for the next pair.
    writesFail = true;
    withUpdates.tap(withUpdates.label("Continue"));
    loop.runUntilIdle();
    EXPECT_TRUE(withUpdates.text("ORVANE could not save your display choice. Please try again."));
    both(withUpdates, "onboarding-display-error");
    writesFail = false;

    auto first = onboarding(OnboardingStep::firstFocus);
    first.tap(first.label("25 min"));
    both(first, "onboarding-first-focus");
}

TEST_F(Looks, WhatsNew) {
    for (const char* version : {"1.2.0", "1.2.2"}) {
        const auto* release = WhatsNewNotes::release(version);
        WhatsNewView view{.version = version,
                          .release = *release,
                          .action = release->action,
                          .moreInfoTitle = "Full changelog",
                          .onAction = [](WhatsNewNotes::Action) {},
                          .onMoreInfo = [] {},
                          .onContinue = [] {}};
        View root = View(view).background(View(OrvanePalette::canvas())).modifier(OrvaneAppearanceModifier{});
        ViewDriver d(root, {440, 400}, Environment{}.withRunLoop(loop));
        // The first size only gives the view a driver to be measured in. With nothing proposed the
        // graph answers the notes' own size, and the picture is cut to it.
        Size fitted = d.graph().sizeThatFits(ProposedSize{});
        d.setSize(fitted);
        both(d, std::string("whats-new-") + version);
    }
}

TEST_F(Looks, ReleaseNoticeBarAndHalloweenCard) {
    platform::FakeProcessRunner runner;
    // One build below the 57 launched next, which makes this launch count as an update and gives
    // the bar something to show.
    defaults.set(ReleaseNotice::lastAcknowledgedBuildKey, std::int64_t{56});
    ReleaseNotice notice("1.2.2", 57, defaults, runner, loop);
    notice.evaluateLaunch(true);
    ViewDriver bar(onCanvas(ReleaseNoticeBar{notice}, 440), {440, 76}, Environment{}.withRunLoop(loop));
    both(bar, "release-notice-bar");

    bool dismissed = false;
    Binding<bool> flag([&] { return dismissed; }, [&](bool v) { dismissed = v; });
    ViewDriver card(onCanvas(HalloweenNoticeView{c(), flag}, 560), {560, 120}, Environment{}.withRunLoop(loop));
    // Checked before the pictures, since a dismissed card draws nothing and would leave an empty
    // canvas in them.
    ASSERT_TRUE(card.text("An autumn evening in your forest"));
    both(card, "halloween-card");
}

} // namespace
} // namespace orvane::looks_test
