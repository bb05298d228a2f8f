#include "app/windows/DisplaySetupWindowController.h"

#include "app/onboarding/OnboardingView.h"
#include "platform/display/DisplayHost.h"
#include "platform/display/Window.h"
#include "platform/runloop/RunLoop.h"
#include "platform/ui/Gesture.h"
#include "platform/ui/Stack.h"
#include "platform/ui/ViewContent.h"
#include "session/FocusAppController.h"
#include "ui/design/OrvaneDesign.h"
#include "updates/UpdateController.h"
#include "wallpaper/HalloweenArt.h"

namespace orvane {

namespace display = platform::display;
namespace ui = platform::ui;

namespace {
constexpr display::Size onboardingSize{880, 600};
} // namespace

DisplaySetupWindowController::DisplaySetupWindowController(FocusAppController& controller, UpdateController* updates, bool startsAtFirstFocus,
                                                           std::function<void()> onContinue, display::DisplayHost& display,
                                                           platform::RunLoop& loop)
    : controller_(controller), updates_(updates), startsAtFirstFocus_(startsAtFirstFocus), onContinue_(std::move(onContinue)),
      display_(display), loop_(loop) {}

DisplaySetupWindowController::~DisplaySetupWindowController() {
    // The shell replaces this controller while its window may still be open: that window goes
    // with it, without reporting to a controller that no longer exists.
    lifetime_.reset();
    if (window_) window_->close();
}

ui::View DisplaySetupWindowController::rootView() {
    std::weak_ptr<int> alive = lifetime_;
    OnboardingView onboarding{
        .controller = controller_,
        .updates = updates_,
        .onFinished = [this, alive] {
            if (alive.lock()) finish();
        },
        .step = startsAtFirstFocus_ ? OnboardingStep::firstFocus : OnboardingStep::welcome,
        .displayMode = controller_.wallpaperSettings().get().displayMode,
        .notifyAboutUpdates = updates_ ? updates_->automaticallyChecksForUpdates().get() : false,
    };
    ui::View content = HalloweenArtModifier{controller_, ui::View(onboarding)};
    // The strip's focus rings follow the window's keys and presses, as the onboarding's do.
    if (menuBar) content = ui::VStack(0, {menuBar(), content}).modifier(OrvaneFocusVisibilityModifier{});
    // A drag that starts anywhere but in a text field moves the window: the window manager takes
    // the pointer over once, at the drag's first step.
    std::weak_ptr<display::Window> weakWindow = window_;
    auto moving = std::make_shared<std::optional<ui::Point>>();
    ui::DragGesture move{
        .minimumDistance = 3,
        .onChanged =
            [weakWindow, moving](const ui::DragValue& drag) {
                auto window = weakWindow.lock();
                if (!window || *moving == drag.startLocation) return;
                *moving = drag.startLocation;
                display::Rect frame = window->frame();
                window->beginMoveDrag(display::PointerButton::left, {frame.x + drag.startLocation.x, frame.maxY() - drag.startLocation.y});
            },
        .onEnded = [moving](const ui::DragValue&) { moving->reset(); },
    };
    return content.gesture(move);
}

void DisplaySetupWindowController::show() {
    if (!window_) {
        auto options = display::WindowOptions::normal("Welcome to ORVANE", onboardingSize);
        options.resizable = false;
        options.miniaturizable = false;
        options.appearance = windowAppearance(storedOrvaneAppearanceTheme());
        window_ = display_.createWindow(options);
        auto content = std::make_shared<ui::ViewContent>(rootView());
        window_->setContent(content);
        display::Size size = menuBar ? content->preferredSize().value_or(onboardingSize) : onboardingSize;
        window_->setMinSize(size);
        window_->setMaxSize(size);
        window_->setContentSize(size);
        window_->center();
        std::weak_ptr<int> alive = lifetime_;
        const display::Window* own = window_.get();
        closing_ = window_->willClose.connect([this, alive, own] {
            if (alive.lock()) windowWillClose(*own);
        });
    }
    onWindowOpenChanged(true);
    window_->showAndActivate();
}

void DisplaySetupWindowController::windowWillClose(const display::Window& window) {
    if (!window_ || &window != window_.get()) return;
    closing_ = {};
    // The window is still closing (and may be running the press that finished the onboarding): it
    // is let go on the next turn.
    loop_.post([closed = std::move(window_)] {});
    window_ = nullptr;
    onWindowOpenChanged(false);
}

void DisplaySetupWindowController::finish() {
    if (window_) window_->close();
    if (onContinue_) onContinue_();
}

} // namespace orvane
