#pragma once

// The Sound page of the settings: whether sound plays during focus and where it comes from.

#include "platform/ui/Context.h"
#include "platform/ui/View.h"

namespace orvane {

class FocusAppController;
class FocusSoundController;
class YouTubePlaybackController;

struct FocusSoundSettingsView {
    FocusAppController& controller;
    // The controller's `focusSound()` and `sessionAudio().youtube()`.
    FocusSoundController& sound;
    YouTubePlaybackController& youtube;

    platform::ui::View body(platform::ui::Context& context) const;
};

} // namespace orvane
