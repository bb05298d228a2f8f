/*
 * Turns the controller's timer state into the session panel and user actions back into controller
 * calls. Each pass of body takes a fresh presentation, picks the running or the completion layout
 * from its mode, and sizes the scroll view from the content height measured earlier. The text
 * helpers combine that presentation with the preset run and the active session read from the
 * controller. Ending a focus or a preset takes two steps: performSecondaryAction raises a flag in
 * Local, and the matching question in body calls the controller once the user agrees.
 * onFinishedAction then tells the host.
 */
#include "ui/timer/TimerSessionPanel.h"

#include "platform/ui/ScrollView.h"
#include "platform/ui/Stack.h"
#include "session/FocusAppController.h"
#include "session/SessionKindTitle.h"
#include "ui/design/OrvaneAppearanceModifier.h"
#include "ui/design/OrvaneFont.h"
#include "ui/design/OrvanePalette.h"
#include "ui/timer/EndTimerPresetConfirmation.h"
#include "ui/timer/SessionSurfaceTexts.h"
#include "ui/timer/TimerSurfaceLimits.h"

#include <algorithm>

namespace orvane {

using namespace platform::ui;
using Mode = FloatingTimerPresentation::Mode::Case;
using Secondary = FloatingTimerPresentation::SecondaryAction;

namespace {

// The separator goes in only once the line has text, so {"Short Break", "Paused"} gives "Short
// Break · Paused" and a single part stays bare.
std::string joined(const std::vector<std::string>& parts) {
    std::string line;
    for (const auto& part : parts) line += (line.empty() ? "" : " \u00b7 ") + part;
    return line;
}

std::string minutesText(std::int64_t minutes) { return std::to_string(minutes) + " min"; }

} // namespace

// The budget is the outer limit, so it wins over the minimum of 1. With 600 points available,
// content of 450 gives 450 and content of 700 gives 600. Before the first measurement the content
// height is 0, and the floor of 1 keeps the scroll view from collapsing to nothing.
platform::display::Size TimerSessionPanel::preferredSize(double contentHeight) const {
    auto available = limits.availableSize.get();
    return {std::min(available.width, 380.0), std::min(available.height, std::max(contentHeight, 1.0))};
}

bool TimerSessionPanel::scrollsContent(double contentHeight) const { return contentHeight > limits.availableSize.get().height; }

void TimerSessionPanel::performPrimaryAction(const FloatingTimerPresentation::PrimaryAction& action) const {
    using Case = FloatingTimerPresentation::PrimaryAction::Case;
    switch (action.value) {
    case Case::pause:
    // Both cases use the same toggle, so the direction comes from the controller's state and not
    // from the action. The host is not told, because the session goes on and the panel still has
    // something to show.
    case Case::resume: controller.togglePause(); break;
    case Case::startFocus:
        controller.startFocus();
        // A start that did nothing leaves the panel where it is.
        if (controller.activeSession().get() && onFinishedAction) onFinishedAction();
        break;
    case Case::startBreak:
        // Unlike a focus start, this reports to the host without looking at whether a session is
        // active afterwards.
        controller.startBreak();
        if (onFinishedAction) onFinishedAction();
        break;
    }
}

void TimerSessionPanel::performSecondaryAction(Secondary action, const Local& local) const {
    switch (action) {
    // Nothing reaches the controller here; the flag opens the alert in body, whose destructive
    // button runs cancelSession. Ending a break runs the same operation at once, without a
    // question.
    case Secondary::cancelFocus: local.confirmsEndingFocus.set(true); break;
    case Secondary::endBreak: runControllerThenFinish(&FocusAppController::cancelSession); break;
    case Secondary::skipBreak: runControllerThenFinish(&FocusAppController::skipBreak); break;
    case Secondary::endPreset: local.confirmsEndingPreset.set(true); break;
    }
}

// Takes the operation as a member pointer so that the break actions and both confirmations share
// one order: the controller acts first, then the host is told. The host callback may be empty.
void TimerSessionPanel::runControllerThenFinish(void (FocusAppController::*operation)()) const {
    (controller.*operation)();
    if (onFinishedAction) onFinishedAction();
}

// Any one of the three sources is enough to reduce motion.
bool TimerSessionPanel::reducesMotion(bool accessibilityReduceMotion) const {
    return accessibilityReduceMotion || controller.wallpaperSettings().get().reduceMotion || controller.systemReduceMotionEnabled().get();
}

std::string TimerSessionPanel::statusText(const FloatingTimerPresentation& p, bool paused) const {
    std::vector<std::string> parts;
    // For a break the paused state is read from the mode, and the parameter counts only for the
    // other modes. A break without a kind is titled as a short break.
    if (p.mode.value == Mode::breakRunning || p.mode.value == Mode::breakPaused) {
        parts.push_back(sessionKindTitle(p.mode.kind.value_or(SessionKind::shortBreak)));
        if (p.mode.value == Mode::breakPaused) parts.push_back("Paused");
    } else {
        parts.push_back(paused ? "Paused" : "In focus");
    }
    // Added after the state, and only while a preset run exists, so a single focus reads just "In
    // focus".
    if (const auto& run = controller.activeTimerPresetRun().get())
        parts.push_back("Round " + std::to_string(run->currentRound) + " of " + std::to_string(run->roundCount));
    return joined(parts);
}

std::string TimerSessionPanel::detailLine(const FloatingTimerPresentation& p, bool paused) const {
    std::vector<std::string> parts{"of " + minutesText(p.focusMinutes)};
    // A paused session shows no end time, even when the presentation carries one.
    if (!paused && p.scheduledEndDate) parts.push_back("ends " + sessionEndTimeFormatter(*p.scheduledEndDate));
    std::string line = joined(parts);
    const auto& session = controller.activeSession().get();
    // The intention is appended after joining, so it gets a line break instead of a dot. A missing
    // or empty one adds no blank line.
    if (session && session->focusIntention && !session->focusIntention->empty()) line += "\n" + *session->focusIntention;
    return line;
}

std::vector<std::pair<std::string, std::string>> TimerSessionPanel::upNextItems(const FloatingTimerPresentation& p) const {
    std::optional<std::string> endText;
    if (p.scheduledEndDate) endText = sessionEndTimeFormatter(*p.scheduledEndDate);
    const auto& run = controller.activeTimerPresetRun().get();
    if (!run) {
        const auto& session = controller.activeSession().get();
        // Without a preset run only a focus has something after it; a break or no session gives an
        // empty list.
        if (session && session->kind == SessionKind::focus) return {{"A break", "when you are ready"}};
        return {};
    }
    auto nextFocus = [&]() -> std::pair<std::string, std::string> {
        return {"Focus, round " + std::to_string(run->currentRound + 1), minutesText(run->focusMinutes) + " \u00b7 waits for you"};
    };
    std::vector<std::pair<std::string, std::string>> items;
    // In round 2 of 4, the focus phase lists the break and then "Focus, round 3", and the break
    // phase lists only that focus. In round 4 of 4, the focus phase lists just the break, and the
    // break phase lists "Routine complete". The end text is the end of the current session, so it
    // stands beside whatever starts or completes at that moment.
    switch (run->phase) {
    case TimerPresetRunPhase::focus:
        items.push_back({"Break", minutesText(run->breakMinutes) + (endText ? " \u00b7 " + *endText : "")});
        if (run->currentRound < run->roundCount) items.push_back(nextFocus());
        break;
    case TimerPresetRunPhase::break_:
        if (run->currentRound < run->roundCount) items.push_back(nextFocus());
        else items.push_back({"Routine complete", endText.value_or("")});
        break;
    case TimerPresetRunPhase::awaitingFocus: break;
    }
    return items;
}

std::optional<std::string> TimerSessionPanel::soundSourceTitle() const { return focusSoundTitle(controller.wallpaperSettings().get().focusSound); }

View TimerSessionPanel::body(Context& context) const {
    context.observe(controller.objectWillChange);
    context.observe(limits.availableSize);
    // The values are matched to Local's fields by position. The two flags have the same type, so
    // swapping them would compile and open the wrong question.
    Local local{
        context.state(0.0),
        context.state(false),
        context.state(false),
        reducesMotion(context.environment().reduceMotion),
    };
    const auto presentation = FloatingTimerPresentation::make(controller, context.clock().now(), false);
    const Mode mode = presentation.mode.value;
    // Every mode outside these four gets the completion layout.
    const bool running = mode == Mode::focusRunning || mode == Mode::focusPaused || mode == Mode::breakRunning || mode == Mode::breakPaused;
    const bool paused = mode == Mode::focusPaused || mode == Mode::breakPaused;

    auto height = local.contentHeight;
    View content = VStack(HorizontalAlignment::center, 0, {running ? runningLayout(presentation, paused, local) : completionLayout(presentation, local)})
                       .onSizeChange([height](Size size) {
                           // Writing only a changed height keeps measuring and redrawing from
                           // feeding each other without end.
                           if (*height != size.height) height.set(size.height);
                       });
    const auto size = preferredSize(*local.contentHeight);
    auto report = onPreferredSizeChange;
    // The confirmation handlers run after body has returned, so they hold a copy of the panel and
    // not this. The copy still refers to the same controller, which must outlive them.
    const TimerSessionPanel panel = *this;
    return ScrollView(content)
        .scrollIndicators(ScrollIndicatorVisibility::hidden)
        .scrollDisabled(!scrollsContent(*local.contentHeight))
        .frame(size.width, size.height)
        .font(OrvaneFont::regular13())
        .foreground(OrvanePalette::textPrimary())
        .background(OrvanePalette::surface())
        .modifier(OrvaneAppearanceModifier{})
        .onAppear([report, size] {
            // The host hears the size when the panel appears and again whenever a later pass
            // computes a different one.
            if (report) report(size);
        })
        .onChange(size, [report](const platform::display::Size&, const platform::display::Size& now) {
            if (report) report(now);
        })
        .alert("End this focus early?", local.confirmsEndingFocus.binding(),
               {AlertButton::destructive("End Focus", [panel] { panel.runControllerThenFinish(&FocusAppController::cancelSession); }),
                AlertButton::cancel("Keep Focusing")},
               "The time stays in your history, but no tree is planted.")
        .modifier(EndTimerPresetConfirmation{local.confirmsEndingPreset.binding(),
                                             [panel] { panel.runControllerThenFinish(&FocusAppController::endTimerPreset); }});
}

} // namespace orvane
