/*
 * Chooses the popover's face from the controller's state and passes the size it wants to the host.
 * `body` first subscribes to what the choice depends on, then tries the welcome page, then the
 * start panel, and falls back to the session panel. The welcome page's size is worked out here
 * from the text size, the error message and the available height. The start panel asks for its own
 * size, which is kept in view state and reported with the release bar's height added, while the
 * session panel is handed the host's callback directly.
 */
#include "ui/timer/ContentView.h"

#include "platform/observe/NotificationCenter.h"
#include "platform/runloop/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/DynamicTypeSize.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Shape.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "session/FocusAppController.h"
#include "session/TimerStartConfiguration.h"
#include "tasks/TaskSyncCoordinator.h"
#include "ui/design/OrvaneAppearanceModifier.h"
#include "ui/design/OrvaneButtonStyles.h"
#include "ui/design/OrvaneChrome.h"
#include "ui/design/OrvaneFont.h"
#include "ui/design/OrvanePalette.h"
#include "ui/timer/ReleaseNoticeBar.h"
#include "ui/timer/TimerSessionPanel.h"
#include "ui/timer/TimerStartView.h"
#include "ui/timer/TimerSurfaceLimits.h"
#include "updates/ReleaseNotice.h"

#include <algorithm>

namespace orvane {

using namespace platform::ui;
using platform::display::Size;

namespace {

using FocusSlot = State<std::optional<PopoverFocusTarget>>;

// Takes the keyboard focus away and gives it to the primary button on the next turn, so the
// button is focused afresh even when it already was.
void focusPrimaryAction(const FocusSlot& focused, platform::RunLoop* loop) {
    // Without a run loop the focus is just cleared, because the second half has nowhere to be
    // posted.
    focused.set(std::nullopt);
    if (loop) loop->post([focused] { focused.set(PopoverFocusTarget::primaryAction); });
}

Font medium11() { return Font::named("Figtree-Medium", 11); }

// The first-run page: what the program is, a 5-minute first focus, and a way to set up first.
struct PopoverWelcomePage {
    // The page is built as a temporary inside `ContentView::body`, so its actions copy the
    // callbacks and slots they need, or hold the controller's address, instead of capturing the
    // page itself.
    FocusAppController& controller;
    FocusSlot focusedControl;
    Size size;
    std::function<void()> onOpenDashboard;
    std::function<void()> onToggleFennolux;
    std::function<void(Size)> onPreferredSizeChange;

    View body(Context& context) const {
        auto focused = focusedControl;
        platform::RunLoop* loop = context.runLoop();
        // Each opening of the popover puts the focus back on the primary button.
        static const char observationKey = 0;
        // The static's address is the key for this observation; its value does not matter. The
        // function passed in is left unused, since the notification has just one effect here:
        // moving the focus.
        context.observeWith(&observationKey, [focused, loop](std::function<void()>) {
            return platform::NotificationCenter::defaultCenter().observe(ContentView::popoverDidOpenNotification,
                                                                         [focused, loop](const platform::Notification&) { focusPrimaryAction(focused, loop); });
        });

        std::vector<View> content;
        // The error line goes above the card, inside the scroll view. `welcomeSize` adds height
        // for the same message, so the two conditions must stay alike.
        if (const auto& message = controller.persistenceErrorMessage().get())
            content.push_back(Label(*message, "externaldrive.badge.exclamationmark").font(medium11()).foreground(OrvanePalette::coral()).fixedSize(false, true));
        content.push_back(welcomeCard());
        auto report = onPreferredSizeChange;
        // A local copy, because the `onAppear` closure outlives this call and must not reach back
        // into the page.
        Size size = this->size;
        return VStack(HorizontalAlignment::center, 0,
                      {
                          ScrollView(VStack(HorizontalAlignment::leading, 8, ViewList(std::move(content))).padding(16))
                              .scrollIndicators(ScrollIndicatorVisibility::visible)
                              .frame({.maxWidth = infinity, .maxHeight = infinity, .alignment = Alignment::top()}),
                          footer(),
                      })
            .frame({.width = size.width})
            .frame({.minHeight = size.height, .maxHeight = size.height, .alignment = Alignment::top()})
            .font(OrvaneFont::regular13())
            .background(OrvanePalette::surface())
            .modifier(OrvaneAppearanceModifier{})
            .onAppear([report, size, focused, loop] {
                // The first size is reported here; `onChange` below covers later ones, such as
                // when an error message arrives while the page is open.
                if (report) report(size);
                focusPrimaryAction(focused, loop);
            })
            .onChange(size, [report](const Size&, const Size& now) {
                if (report) report(now);
            });
    }

    // The card offers two ways out of the welcome page: starting the introductory focus, or
    // completing onboarding without one. The first holds the `primaryAction` focus target and the
    // Return key, so it is the button that `focusPrimaryAction` reaches.
    View welcomeCard() const {
        FocusAppController* c = &controller;
        auto fact = [](const char* title, const char* symbol) {
            return Label(title, symbol).font(medium11()).foreground(OrvanePalette::textSecondary());
        };
        return VStack(HorizontalAlignment::leading, 15,
                      {
                          HStack(VerticalAlignment::center, 13,
                                 {
                                     View(Image::asset("OrvaneLogo.png").resizable()).frame(54, 54).accessibilityHidden(),
                                     VStack(HorizontalAlignment::leading, 4,
                                            {
                                                Text("ORVANE").tracking(0.7).font(Font::named("Caprasimo-Regular", 14)).foreground(OrvanePalette::actionTint()),
                                                Text("Focus becomes visible").font(Font::named("Figtree-Bold", 18)).foreground(OrvanePalette::textPrimary()),
                                                Text("Finish a session. Keep a tree.").font(medium11()).foreground(OrvanePalette::textSecondary()),
                                            }),
                                 }),
                          VStack(HorizontalAlignment::leading, 9,
                                 {
                                     fact("Return via the tray or Alt+Super+F", "menubar.rectangle"),
                                     fact("A calm forest on your desktop", "leaf.fill"),
                                     fact("No account required", "lock.fill"),
                                 })
                              .padding(12)
                              .frame({.maxWidth = infinity, .alignment = Alignment::leading()})
                              .modifier(OrvanePanelModifier{false}),
                          Button(Label("Grow your first tree \u2014 5 min", "play.fill").frame({.maxWidth = infinity}), [c] { c->startIntroductoryFocus(); })
                              .buttonStyle(OrvanePrimaryButtonStyle{OrvanePalette::actionTint(), std::nullopt, OrvanePrimaryButtonStyle::Size::compact})
                              .keyboardShortcut(KeyEquivalent::returnKey())
                              .focused(focusedControl.binding(), PopoverFocusTarget::primaryAction),
                          Button(Text("Set Up First").font(medium11()).foreground(OrvanePalette::textSecondary()).frame({.maxWidth = infinity}),
                                 [c] { c->completeOnboarding(); })
                              .buttonStyle(ButtonStyle::plain()),
                      });
    }

    // The footer stands outside the scroll view, so its 52 points stay visible when the card has
    // to scroll. The items stretch to share the width, and their rectangular content shape makes
    // the whole cell take clicks, not just the label.
    View footer() const {
        auto item = [](const char* title, const char* symbol, std::function<void()> action) {
            return Button(Label(title, symbol)
                              .font(Font::system(11, FontWeight::medium))
                              .foreground(OrvanePalette::textSecondary())
                              .frame({.maxWidth = infinity, .maxHeight = infinity})
                              .contentShape(Rectangle()),
                          [action] {
                              // The host may leave either callback unset; the button then does
                              // nothing.
                              if (action) action();
                          })
                .buttonStyle(ButtonStyle::plain());
        };
        return HStack(VerticalAlignment::center, 0,
                      {
                          item("Dashboard", "rectangle.grid.2x2", onOpenDashboard),
                          Rectangle().fill(OrvanePalette::gridLine()).frame(1, 18),
                          item("Pibbet", "leaf.fill", onToggleFennolux),
                      })
            .padding(Edges::horizontal, 8)
            .frame({.height = 52})
            .background(OrvanePalette::surface())
            .overlay(Rectangle().fill(OrvanePalette::gridLine()).frame({.height = 1}), Alignment::top());
    }
};

} // namespace

// A running session hides the welcome page even while onboarding is not completed. If that session
// ends with onboarding still open, the page comes back.
bool ContentView::showsWelcome() const { return !controller.hasCompletedOnboarding().get() && !controller.activeSession().get(); }

bool ContentView::showsReleaseNotice() const {
    // Without a notice the answer is no, whatever the height. With one, a height exactly equal to
    // the limit is enough.
    if (!releaseNotice.hasNotice()) return false;
    double needed = controller.taskSync().state.get().isConnected ? 644 : 600;
    return surfaceLimits.availableSize.get().height >= needed;
}

Size ContentView::startSurfaceSize(Size panel) const {
    // The 44 points are the room for the bar. The same test decides whether `body` adds the bar,
    // so the reported height and the content agree.
    if (showsReleaseNotice()) panel.height += 44;
    return panel;
}

// Text sizes up to and including xxLarge count as standard; larger ones get the wider and taller
// welcome page.
bool ContentView::usesStandardTextSize(const Environment& environment) {
    return dynamicTypeSize(environment) <= DynamicTypeSize::xxLarge;
}

// The natural height grows with the error message and is then capped by the available height; the
// page scrolls what does not fit. At standard text size with a message, 342 + 58 gives 400 points,
// so a screen with 380 available gets 320 by 380. At larger text sizes the same case asks for 438
// + 80, or 518 points, at a width of 380. The width is not capped.
Size ContentView::welcomeSize(const Environment& environment) const {
    const bool standard = usesStandardTextSize(environment);
    double natural = standard ? 342 : 438;
    if (controller.persistenceErrorMessage().get()) natural += standard ? 58 : 80;
    return {standard ? 320.0 : 380.0, std::min(surfaceLimits.availableSize.get().height, natural)};
}

View ContentView::body(Context& context) const {
    // These subscriptions stand before the early returns, so they hold for whichever face is shown
    // and a change in one can switch the face.
    context.observe(controller.objectWillChange);
    context.observe(controller.taskSync().state);
    context.observe(surfaceLimits.availableSize);
    context.observe(releaseNotice.objectWillChange);
    auto focusedControl = context.state<std::optional<PopoverFocusTarget>>(std::nullopt);

    // Tested first, so the welcome page wins over the start panel, which would otherwise also fit
    // a state with no session.
    if (showsWelcome())
        return PopoverWelcomePage{controller, focusedControl, welcomeSize(context.environment()), onOpenDashboard, onToggleFennolux, onPreferredSizeChange};

    const auto presentation = FloatingTimerPresentation::make(controller, context.clock().now(), false);
    // Both must be idle: the start configuration and the presentation. If either is not, the
    // session panel below is shown.
    if (controller.timerStartConfiguration().isIdle() && presentation.mode.value == FloatingTimerPresentation::Mode::Case::idle) {
        std::vector<View> stack;
        if (showsReleaseNotice()) stack.push_back(View(ReleaseNoticeBar{releaseNotice}).modifier(OrvaneAppearanceModifier{}));
        // As the start panel last asked for it: the popover asks for that, with the bar's room.
        auto panel = context.state(Size{});
        stack.push_back(TimerStartView{controller, surfaceLimits, onNavigate, onToggleFennolux, nullptr, [] {}, [panel](Size asked) {
                                           // Writes just real changes, so a panel that asks for
                                           // the same size again does not set the state anew.
                                           if (*panel != asked) panel.set(asked);
                                       }});
        auto report = onPreferredSizeChange;
        // Computed at each drawing from the stored request, so a release bar that appears or goes
        // changes the size and triggers the report below, even if the panel asks for nothing new.
        const Size size = startSurfaceSize(*panel);
        auto reportAsked = [report](const Size& size) {
            // Before the start panel has asked, the stored size is still the empty one. The width
            // is tested because the height may already hold the bar's 44 points.
            if (report && size.width > 0) report(size);
        };
        return VStack(HorizontalAlignment::center, 0, ViewList(std::move(stack)))
            .onAppear([reportAsked, size] { reportAsked(size); })
            .onChange(size, [reportAsked](const Size&, const Size& now) { reportAsked(now); });
    }
    // The session panel receives the size callback itself, so nothing is stored or added for it
    // here.
    return TimerSessionPanel{controller, surfaceLimits, onNavigate, onToggleFennolux, nullptr, [] {}, onPreferredSizeChange};
}

} // namespace orvane
