#pragma once

// Owns the floating panel in which the companion Pibbet lives on the desktop: creates it on first
// need, keeps it inside the visible area of its screen, remembers where the user put it, grows and
// shrinks it with the pet's layout, decides whether the pet is seen (and so worth animating), and
// tells Spotify and the embedded video whether they may play. While a session's sound comes from
// Spotify or YouTube the pet becomes the audio companion, shown even if the user had hidden it,
// and returns to its former place and visibility afterwards. The shell makes one at launch and
// keeps it. Main thread only.

#include "companion/FennoluxPetDragDirection.h"
#include "companion/PibbetVideoAvailability.h"
#include "platform/display/DisplayHost.h"
#include "platform/observe/Published.h"
#include "platform/observe/Subscription.h"
#include "platform/runloop/RunLoop.h"
#include "platform/ui/View.h"
#include "ui/timer/QuickFocusWindowAnchor.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace orvane::platform {
class UserDefaults;
}

namespace orvane {

class FocusAppController;

class FennoluxPetWindowController {
public:
    // What the session audio asks of the companion: to be shown for it, and with the video.
    struct AudioPresentation {
        bool shown = false;
        bool video = false;
        bool operator==(const AudioPresentation&) const = default;
    };

    static constexpr const char* stayAboveNormalWindowsKey = "floatingTimer.stayAboveNormalWindows";
    static constexpr const char* audioCompanionOriginKey = "pibbet.audioCompanionOrigin";
    // The panel's frame is kept under its autosave name: x, y, width and height in screen space.
    static constexpr const char* frameAutosaveName = "KestruneFloatingTimer";
    static constexpr double screenInset = 8;
    static constexpr double resizeAnimationSeconds = 0.18;

    // Reads the pinning setting and follows the session audio and the screens. The panel is made
    // only when first needed.
    FennoluxPetWindowController(FocusAppController& controller, platform::UserDefaults& preferences,
                                platform::display::DisplayHost& display, platform::RunLoop& loop,
                                std::function<void()> onOpenQuickFocus, std::function<void()> onOpenTimerConfiguration);
    ~FennoluxPetWindowController();
    FennoluxPetWindowController(const FennoluxPetWindowController&) = delete;
    FennoluxPetWindowController& operator=(const FennoluxPetWindowController&) = delete;

    // ---- Published, for the pet's views.
    platform::Published<bool> showsAudioControls{false};
    platform::Published<bool> showsVideo{false};
    // The panel is meant to be on screen.
    platform::Published<bool> isVisible{false};
    // The panel floats above the program's other floating panels too.
    platform::Published<bool> isPinnedAboveOtherFloatingWindows{true};
    // The pet's action chrome is expanded.
    platform::Published<bool> showsActions{false};
    // The larger layout for large text sizes (the pet's view sets it).
    platform::Published<bool> usesLargeTextLayout{false};
    platform::Published<bool> isDragging{false};
    platform::Published<FennoluxPetDragDirection> dragDirection{FennoluxPetDragDirection::right};
    // The pet is actually seen: visible, uncovered, on an awake display in the active session.
    platform::Published<bool> isRenderingActive{false};

    // What the panel shows in place of the pet's own view (FennoluxPetHostView), asked once when
    // the panel is made; its root is wrapped for the Halloween art either way.
    std::function<platform::ui::View()> makeContent;

    void show();
    void hide();
    // At termination: the panel is destroyed.
    void close();
    void togglePinnedAboveFloatingWindows();
    void toggleActions();
    void openQuickFocus();
    void openTimerConfiguration();
    void beginDrag();
    void endDrag();
    // Brings the panel to `panelContentSize`, growing upward and to both sides.
    void applyPanelSize(bool animated);
    platform::display::Size panelContentSize() const;
    static platform::display::Size panelContentSize(bool audioControls, bool video, bool actions, bool largeText);
    // The pet's sprite stage on screen, for placing the quick focus panel above it.
    std::optional<QuickFocusWindowAnchor> quickFocusAnchor() const;

    void setDisplayAwake(bool awake);
    void setUserSessionActive(bool active);
    void refreshRenderingState();
    void screenConfigurationDidChange();

    void applyAudioPresentation(const AudioPresentation& presentation);
    // The video may play (or not): tells the YouTube player.
    void updateVideoPlaybackAvailability(bool available);
    // From the latest session audio state.
    static AudioPresentation audioPresentation(bool youtubePresented, bool spotifyOwned, bool spotifyError);

    FocusAppController& controller() { return controller_; }
    platform::display::DisplayHost& display() { return display_; }
    // Expires with the controller: callbacks kept elsewhere check it before they reach it.
    std::weak_ptr<const bool> lifetime() const { return alive_; }
    // None until first shown (or until the audio companion appears), and after `close`.
    const std::shared_ptr<platform::display::Window>& panel() const { return panel_; }
    // Made on the first rendering-state refresh.
    PibbetVideoAvailability* videoAvailability() const { return videoAvailability_.get(); }
    const std::optional<platform::display::Rect>& frameBeforeAudio() const { return frameBeforeAudio_; }

    std::optional<platform::display::Screen> screenForPanel() const;
    // `frame` kept 8 points inside the visible frame of the panel's screen (shrunk to fit).
    platform::display::Rect clampedPanelFrame(const platform::display::Rect& frame) const;

private:
    platform::display::Window& makePanelIfNeeded();
    void hidePanel();
    void applySizeLimits();
    void clampPanel();
    void setPanelFrame(const platform::display::Rect& frame, bool display);
    // Where the pet stands: the end of a resize in flight, else where it was last placed (by the
    // controller, a drag or the window system while shown). Needs the panel.
    platform::display::Rect panelFrame() const;
    // A resize in flight jumps to its end.
    void finishResize();
    void panelFrameChanged(const platform::display::Rect& frame);
    void animatePanelFrame(const platform::display::Rect& target);
    void saveFrame();
    void followAudio();
    void audioChanged();
    std::optional<platform::display::Screen> screenFor(const platform::display::Rect& frame) const;
    platform::display::Rect clampedFrame(const platform::display::Rect& frame,
                                         const std::optional<platform::display::Screen>& screen) const;
    void updateSpotifyAvailability();

    FocusAppController& controller_;
    platform::UserDefaults& preferences_;
    platform::display::DisplayHost& display_;
    platform::RunLoop& loop_;
    std::function<void()> onOpenQuickFocus_;
    std::function<void()> onOpenTimerConfiguration_;
    std::shared_ptr<platform::display::Window> panel_;
    std::vector<platform::Subscription> panelSubscriptions_;
    std::vector<platform::Subscription> audioSubscription_;
    std::optional<AudioPresentation> lastAudioPresentation_;
    platform::Subscription screensSubscription_;
    bool wasVisibleBeforeAudio_ = false;
    std::optional<platform::display::Rect> frameBeforeAudio_;
    std::optional<platform::display::Rect> audioFrameAtDragStart_;
    bool isChangingAudioPresentation_ = false;
    bool isUserSessionActive_ = true;
    bool isDisplayAwake_ = true;
    std::unique_ptr<PibbetVideoAvailability> videoAvailability_;
    platform::Timer resizeAnimation_;
    std::optional<platform::display::Rect> resizeTarget_;
    std::optional<platform::display::Rect> placedFrame_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace orvane
