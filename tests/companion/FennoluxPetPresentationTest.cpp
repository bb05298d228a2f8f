/*
 * Checks how a timer presentation, or the timer controller itself, is turned into what the pet
 * shows: animation, badge, status text and the flags for quick focus and mouse look. A table pairs
 * each mode it lists with the expected result, using timer() to hold the other fields constant.
 * The fixture test takes the second route, from a launched controller and the engine's time,
 * before and after a focus session starts.
 */
#include "companion/FennoluxPetPresentation.h"

#include "ui/timer/TimerFixture.h"

#include <gtest/gtest.h>

namespace orvane::testing {
namespace {

using Mode = FloatingTimerPresentation::Mode;
using Animation = FennoluxPetAnimation;

// Detail, accent and both actions stay the same for whichever mode is passed, even where they do
// not suit it, such as a pause action on idle. Getting them back unchanged shows that they are
// carried over and not derived from the mode.
FloatingTimerPresentation timer(Mode mode, std::string headline = "12:34") {
    FloatingTimerPresentation t;
    t.mode = mode;
    t.eyebrow = "Eyebrow";
    t.headline = std::move(headline);
    t.detail = "Detail";
    t.accent = FloatingTimerPresentation::Accent::amber;
    t.primaryAction = FloatingTimerPresentation::PrimaryAction::pause();
    t.secondaryAction = FloatingTimerPresentation::SecondaryAction::endPreset;
    return t;
}

TEST(FennoluxPetPresentation, ModeTable) {
    struct Row {
        Mode mode;
        Animation animation;
        std::optional<std::string> badge;
        std::string status;
        bool opensQuickFocus, allowsMouseLook;
    } table[] = {
        {Mode::idle(), Animation::idle(), std::nullopt, "Ready to focus", true, true},
        {Mode::focusRunning(), Animation::running(), "12:34", "Eyebrow", false, false},
        {Mode::focusPaused(), Animation::waiting(), "12:34", "Eyebrow", false, true},
        {Mode::focusCompleted(), Animation::jumping(), "Focus complete", "Focus complete", false, false},
        {Mode::presetFocusReady(), Animation::waving(), "Focus ready", "12:34", true, true},
        {Mode::breakRunning(SessionKind::shortBreak), Animation::idle(), "12:34", "Eyebrow", false, false},
        {Mode::breakRunning(SessionKind::longBreak), Animation::idle(), "12:34", "Eyebrow", false, false},
        {Mode::breakPaused(SessionKind::longBreak), Animation::waiting(), "12:34", "Eyebrow", false, true},
        {Mode::breakReady(SessionKind::shortBreak), Animation::waving(), "Break ready", "Break ready", false, false},
        {Mode::breakReady(SessionKind::longBreak), Animation::waving(), "Break ready", "Break ready", false, false},
    };
    for (const auto& r : table) {
        auto p = FennoluxPetPresentation::make(timer(r.mode));
        SCOPED_TRACE(int(r.mode.value));
        EXPECT_EQ(p.mode, r.mode);
        EXPECT_EQ(p.animation, r.animation);
        EXPECT_EQ(p.badgeText, r.badge);
        EXPECT_EQ(p.statusText, r.status);
        EXPECT_EQ(p.opensQuickFocus, r.opensQuickFocus);
        EXPECT_EQ(p.allowsMouseLook, r.allowsMouseLook);
        EXPECT_EQ(p.detailText, "Detail");
        EXPECT_EQ(p.accent, FloatingTimerPresentation::Accent::amber);
        EXPECT_EQ(p.primaryAction, FloatingTimerPresentation::PrimaryAction::pause());
        EXPECT_EQ(p.secondaryAction, FloatingTimerPresentation::SecondaryAction::endPreset);

        // A tick of the clock changes only the modes that show the headline.
        bool showsHeadline = r.badge == "12:34" || r.status == "12:34";
        // Two separately built values must compare equal, which the next check relies on. An
        // absent badge does not equal "12:34", so idle counts as not showing the headline.
        EXPECT_EQ(FennoluxPetPresentation::make(timer(r.mode)), p);
        // With "12:33", focusRunning changes its badge and presetFocusReady its status, so the
        // results differ; focusCompleted shows fixed words and must stay equal.
        EXPECT_EQ(FennoluxPetPresentation::make(timer(r.mode, "12:33")) == p, !showsHeadline);
    }
    // Both ready breaks have the same animation, texts and flags in the table, so the mode itself
    // has to take part in the comparison.
    EXPECT_NE(FennoluxPetPresentation::make(timer(Mode::breakReady(SessionKind::shortBreak))),
              FennoluxPetPresentation::make(timer(Mode::breakReady(SessionKind::longBreak))));
}

// GoogleTest does not let TEST and TEST_F share a suite name, so the controller test needs a
// fixture name of its own.
struct PetPresentationFixture : TimerFixture {};

TEST_F(PetPresentationFixture, IdleControllerReadsReadyWithoutABadge) {
    launch();
    auto p = FennoluxPetPresentation::make(c(), engine.now(), true);
    EXPECT_EQ(p.mode, Mode::idle());
    EXPECT_FALSE(p.badgeText.has_value());
    EXPECT_EQ(p.statusText, "Ready to focus");
    EXPECT_EQ(p.primaryAction, FloatingTimerPresentation::PrimaryAction::startFocus());

    c().startFocus();
    auto running = FennoluxPetPresentation::make(c(), engine.now(), true);
    EXPECT_EQ(running.mode, Mode::focusRunning());
    EXPECT_EQ(running.animation, Animation::running());
    EXPECT_FALSE(running.allowsMouseLook);
}

} // namespace
} // namespace orvane::testing
