#include "audio/FocusSoundController.h"

#include "platform/runloop/Clock.h"

namespace orvane {

FocusSoundController::FocusSoundController(std::function<Date()> now, std::unique_ptr<FocusSoundEngine> player)
    : now_(now ? std::move(now) : [] { return platform::SystemClock::shared().now(); }),
      player_(player ? std::move(player) : std::make_unique<FocusSoundEngine>()) {}

FocusSoundController::~FocusSoundController() = default;

bool FocusSoundController::startPreview(const std::optional<FocusSession>& session, std::int64_t treeCount,
                                        const std::string& speciesID, const FocusSoundSettings& settings) {
    if (session && session->kind == SessionKind::focus) return false;
    if (suspended) return false;
    auto current = output.get();
    auto level = current ? settings.level(current->id) : std::nullopt;
    if (!level || *level <= 0) return false;
    FocusSoundPlayback playback;
    playback.sessionID = UUID::random();
    playback.texture = FocusSoundTexture::make(0, speciesID, treeCount);
    playback.remainingSeconds = 10;
    playback.level = *level;
    playback.noiseKind = settings.noiseKind;
    playback.isPreview = true;
    player_->play(playback);
    isPreviewing.set(true);
    if (onChange) onChange();
    return true;
}

void FocusSoundController::stopPreview(bool immediately) {
    if (!isPreviewing.get()) return;
    player_->stop(immediately);
    isPreviewing.set(false);
}

void FocusSoundController::duck() {
    if (auto renderer = player_->renderer()) renderer->raiseDuckRevision();
}

} // namespace orvane
