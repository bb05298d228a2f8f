#pragma once

// Everything drawn in the companion's floating panel. The host shows the pet only while it is
// meant to be on screen; hiding it discards the pet view with its hover, completion and
// mouse-look state, so showing it again starts afresh.
//
// The pet view stacks, top to bottom: the hover chips, the audio companion, the session slot
// (action card, speech bubble or status capsule) and the stage with the sprite and its foot bar.
// It keeps no durable state: every sentence, colour and pose comes from the controller's
// published state and the current time at each build.

#include "companion/FennoluxPetPresentation.h"
#include "platform/display/Geometry.h"
#include "platform/ui/Color.h"
#include "platform/ui/DynamicTypeSize.h"
#include "platform/ui/View.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

class FennoluxPetWindowController;
class FocusAppController;
struct WallpaperSettings;

struct FennoluxPetHostView {
    FocusAppController& controller;
    FennoluxPetWindowController& windowController;

    platform::ui::View body(platform::ui::Context& context) const;
};

struct FennoluxPetView {
    FocusAppController& controller;
    FennoluxPetWindowController& windowController;

    // Around the pet's centre the eyes rest.
    static constexpr double mouseLookDeadzone = 28;

    // The face of a chrome chip: the symbol and the title, or the symbol alone.
    struct ChromeChipLabelStyle {
        bool showsTitle = true;
        platform::ui::View makeBody(const std::string& title, const std::string& symbol) const;
    };

    platform::ui::View body(platform::ui::Context& context) const;

    // ---- Rules, pure.
    // The companion's one reduced-motion rule: the desktop's setting (through the view
    // environment), the wallpaper's own switch, or the system setting the controller publishes.
    static bool reducesMotion(bool accessibilityReduceMotion, const WallpaperSettings& settings, bool systemReduceMotionEnabled);
    // The larger layout from the first size above the six standard ones.
    static bool isLargeText(platform::ui::DynamicTypeSize size) { return platform::ui::isAboveStandardSizes(size); }
    // What the pet says in its bubble.
    static std::string speechText(const FennoluxPetPresentation& presentation, bool halloweenDecorations,
                                  std::int64_t focusMinutes, std::string_view speciesName);
    // "an" before a vowel (any case), else "a" (digits, symbols and an empty name too).
    static std::string_view article(std::string_view name);
    static bool isPresentationPaused(const FloatingTimerPresentation::Mode& mode);
    // The capsule's second line: "Paused"; a focus's intention, else its project's name; else the
    // break's status with every word capitalised.
    static std::string statusSubtitle(const FennoluxPetPresentation& presentation, const FocusAppController& controller);
    static std::string capitalizedWords(std::string_view text);
    // How much of the capsule's ring is drawn: the timer's progress kept within 0…1.
    static double ringProgress(double timerProgress);
    // The sprite's pose now: running the way it is dragged, else looking at the pointer where the
    // pose allows it, else the presentation's own.
    static FennoluxPetAnimation currentAnimation(const FennoluxPetPresentation& presentation, bool isDragging, bool dragsLeft,
                                                 bool reducesMotion, std::optional<int> directionIndex);
    // The tree image of the badge while a focus runs or is paused; none otherwise.
    static std::optional<std::string> growingTreeImage(const FocusAppController& controller);
    // Screen point the eyes measure from: the panel's mid-x, 98 points above its bottom edge;
    // none without a panel.
    static std::optional<platform::display::Point> mouseLookPetCenter(const FennoluxPetWindowController& windowController);

    static platform::ui::View chromeChip(const std::string& title, const std::string& symbol, bool showsTitle, bool isHighlighted);
    static platform::ui::Color accentColor(FloatingTimerPresentation::Accent accent);

    // What one build of the view sees (FennoluxPetViewScope.h).
    class Scope;
};

} // namespace orvane
