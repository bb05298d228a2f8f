#pragma once

#include "audio/YouTubePlayerEvent.h"
#include "model/sound/YouTubeLink.h"
#include "model/sound/YouTubeProgress.h"

#include <functional>
#include <memory>
#include <optional>

namespace orvane {

namespace platform::ui {
class NativeView;
}

// The embedded YouTube player as its controller drives it. Main thread only.
class YouTubePlaying {
public:
    virtual ~YouTubePlaying() = default;

    // Installed by the owner.
    std::function<void(const YouTubePlayerEvent&)> onEvent;

    // Where the player shows its page; the YouTube card puts it on screen.
    virtual const std::shared_ptr<platform::ui::NativeView>& hostView() const = 0;
    // Replaces any page by a new one for `link`, resuming at `progress` when it is usable, at
    // `volume` (0…1).
    virtual void load(const YouTubeLink& link, const std::optional<YouTubeProgress>& progress, double volume) = 0;
    // Commands to the live page; nothing without one.
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void setVolume(double level) = 0;
    // Ends the live page; `completion` runs exactly once, with the page's last position or none.
    virtual void unload(std::function<void(std::optional<YouTubeProgress>)> completion) = 0;
    // Opens the current link in the browser, at the last reported position.
    virtual void openOnYouTube() = 0;
};

} // namespace orvane
