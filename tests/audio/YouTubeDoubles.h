#pragma once

// A YouTube player that plays nothing and records every command: what the playback
// controller's tests drive it with.

#include "ManualIntervalScheduler.h"

#include "audio/YouTubePlaybackController.h"
#include "audio/YouTubePlaying.h"
#include "platform/ui/NativeView.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvane::testing {

class FakeYouTubePlayer final : public YouTubePlaying {
public:
    struct Load {
        YouTubeLink link;
        std::optional<YouTubeProgress> progress;
        double volume = 0;
    };
    std::vector<std::string> commands;   // "load", "play", "pause", "volume 40", "unload", "open"
    std::vector<Load> loads;
    // Unloads waiting for their last position, oldest first.
    std::vector<std::function<void(std::optional<YouTubeProgress>)>> unloads;

    const std::shared_ptr<platform::ui::NativeView>& hostView() const override { return view_; }
    void load(const YouTubeLink& link, const std::optional<YouTubeProgress>& progress, double volume) override {
        commands.push_back("load");
        loads.push_back({link, progress, volume});
    }
    void play() override { commands.push_back("play"); }
    void pause() override { commands.push_back("pause"); }
    void setVolume(double level) override { commands.push_back("volume " + std::to_string(int(level * 100 + 0.5))); }
    void unload(std::function<void(std::optional<YouTubeProgress>)> completion) override {
        commands.push_back("unload");
        unloads.push_back(std::move(completion));
    }
    void openOnYouTube() override { commands.push_back("open"); }

    // The page speaks.
    void send(const YouTubePlayerEvent& event) {
        if (onEvent) onEvent(event);
    }
    void finishUnload(std::size_t index, std::optional<YouTubeProgress> last) {
        auto completion = std::move(unloads.at(index));
        if (completion) completion(std::move(last));
    }

private:
    std::shared_ptr<platform::ui::NativeView> view_ = std::make_shared<platform::ui::NativeView>();
};

// A controller on `loop` with a fake player and a manual preview timer, both left in `player`
// and `scheduler` for the test.
inline std::unique_ptr<YouTubePlaybackController> makeYouTubeController(platform::RunLoop& loop,
                                                                        FakeYouTubePlayer** player = nullptr,
                                                                        ManualIntervalScheduler** scheduler = nullptr) {
    YouTubePlaybackController::Collaborators c;
    c.loop = &loop;
    auto fakePlayer = std::make_unique<FakeYouTubePlayer>();
    auto fakeScheduler = std::make_unique<ManualIntervalScheduler>();
    if (player) *player = fakePlayer.get();
    if (scheduler) *scheduler = fakeScheduler.get();
    c.player = std::move(fakePlayer);
    c.previewScheduler = std::move(fakeScheduler);
    return std::make_unique<YouTubePlaybackController>(nullptr, std::move(c));
}

} // namespace orvane::testing
