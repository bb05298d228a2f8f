#include "audio/YouTubePlaybackController.h"

#include "audio/YouTubeLink.h"
#include "platform/runloop/Clock.h"

namespace orvane {

YouTubePlaybackController::YouTubePlaybackController(std::function<Date()> now)
    : now_(now ? std::move(now) : [] { return platform::SystemClock::shared().now(); }) {}

YouTubePlaybackController::~YouTubePlaybackController() = default;

bool YouTubePlaybackController::startPreview(const YouTubeSoundSettings& settings,
                                             const std::optional<std::string>& outputID) {
    if (sessionID) return false;
    if (!settings.hasConsented) return false;
    if (!YouTubeLink::parse(settings.link)) return false;
    if (settings.level(outputID) <= 0) return false;
    link_ = settings.link;
    position_ = settings.progress;
    isPresented.set(true);
    return true;
}

void YouTubePlaybackController::stop() {
    saveCheckpoint();
    link_.reset();
    position_.reset();
    isPresented.set(false);
}

void YouTubePlaybackController::retry() {
    dismissedSessionID.reset();
    reconcilePlayback();
}

void YouTubePlaybackController::reconcilePlayback() {}

void YouTubePlaybackController::saveCheckpoint() {
    if (link_ && position_ && onCheckpoint) onCheckpoint(*link_, *position_);
}

} // namespace orvane
