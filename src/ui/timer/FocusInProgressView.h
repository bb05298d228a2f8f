#pragma once

// The dashboard's page while a focus or a break runs or is paused: the project and preset chip,
// the sound button, the round markers, the status line over a very large clock, the tree growing
// (or the last tree planted, during a break), the session's task, and the buttons. Dark in every
// appearance. It keeps only its two confirmation flags; the clock redraws itself each second.

#include "platform/ui/Context.h"
#include "platform/ui/View.h"
#include "session/FloatingTimerPresentation.h"

#include <functional>
#include <optional>
#include <string>

namespace orvane {

class FocusAppController;

// The three cells of the growth strip, in order.
enum class FocusGrowthStage { sprout = 0, growing = 1, grown = 2 };
inline constexpr FocusGrowthStage allFocusGrowthStages[] = {FocusGrowthStage::sprout, FocusGrowthStage::growing, FocusGrowthStage::grown};
// None for 3 or more (and for negatives).
std::optional<FocusGrowthStage> focusGrowthStage(int rawValue);

struct FocusInProgressView {
    FocusAppController& controller;
    std::function<void()> onOpenSoundSettings;

    platform::ui::View body(platform::ui::Context& context) const;

    // "Focus · ends 2:30 PM", "Round 2 of 4 · ends 2:30 PM", "Short Break · Round 2 of 4 · Paused"
    // (shown upper-cased).
    std::string statusLine(const FloatingTimerPresentation& presentation) const;
    // "Work · Classic 25/5", "Custom focus", …
    std::string chipTitle(const FloatingTimerPresentation& presentation) const;
    // The stage the growing tree is at: growing from half-way on, else sprout.
    static FocusGrowthStage currentStage(double progress);

private:
    std::optional<FocusProject> chipProject(const FloatingTimerPresentation& presentation) const;
    platform::ui::View header(const FloatingTimerPresentation& presentation) const;
    platform::ui::View roundMarkers() const;
    platform::ui::View growthStrip(const FloatingTimerPresentation& presentation) const;
    platform::ui::View breakHero() const;
    platform::ui::View buttonRow(const FloatingTimerPresentation& presentation, const platform::ui::State<bool>& confirmsEndingFocus,
                                 const platform::ui::State<bool>& confirmsEndingPreset) const;
};

} // namespace orvane
