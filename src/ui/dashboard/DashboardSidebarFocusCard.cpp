/*
 * Draws the sidebar's timer card by turning the controller's current state into one presentation
 * and picking one of three looks from its mode. The look builders read the rest from that
 * presentation and the controller, and their timer buttons act on the controller. The exception is
 * ending a preset: that button only sets a flag held in the card's view state, and the dialog
 * attached in body() makes the call once it is confirmed.
 */
#include "ui/dashboard/DashboardSidebarFocusCard.h"

#include "platform/foundation/Text.h"
#include "platform/ui/Image.h"
#include "platform/ui/Shape.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "session/FocusAppController.h"
#include "session/FocusClockText.h"
#include "session/SessionKindTitle.h"
#include "ui/dashboard/DashboardFocusCardButtonStyle.h"
#include "ui/design/OrvaneButtonStyles.h"
#include "ui/design/OrvaneChrome.h"
#include "ui/design/OrvaneFont.h"
#include "ui/design/OrvanePalette.h"
#include "ui/timer/EndTimerPresetConfirmation.h"
#include "ui/timer/TimerSessionPanel.h"

#include <cstdio>

namespace orvane {

using namespace platform::ui;
using Presentation = FloatingTimerPresentation;
using ModeCase = Presentation::Mode::Case;
using Primary = Presentation::PrimaryAction;
using Secondary = Presentation::SecondaryAction;

namespace {

// The idle and ready looks follow the appearance on a raised card; the running look is its own
// dark card in every appearance.
View lightCard(const View& content) {
    // The frame comes before the background, so that the fill covers the full width and not just
    // the content.
    return content.padding(14)
        .frame({.maxWidth = infinity, .alignment = Alignment::leading()})
        .background(RoundedRectangle(16).fill(OrvanePalette::surfaceRaised()));
}

// "25:00", "05:00", "120:00": two digits at least, never cut to two.
std::string wholeMinutes(std::int64_t minutes) {
    // The longest 64-bit value takes 20 characters with its sign; ":00" and the end mark make 24,
    // so 32 is enough for any input.
    char text[32];
    // The cast matches %lld, since std::int64_t is plain long on some platforms.
    std::snprintf(text, sizeof text, "%02lld:00", static_cast<long long>(minutes));
    return text;
}

std::string runningTitle(const Presentation::Mode& mode) {
    switch (mode.value) {
    case ModeCase::focusRunning: return "In focus";
    case ModeCase::focusPaused: return "Paused";
    case ModeCase::breakRunning: return sessionKindTitle(mode.kind.value_or(SessionKind::shortBreak));
    case ModeCase::breakPaused: return sessionKindTitle(mode.kind.value_or(SessionKind::shortBreak)) + " paused";
    // body() sends only the four modes above to the running look, so the empty title is left for
    // the idle and ready modes, which show no status line.
    default: return "";
    }
}

} // namespace

std::string DashboardSidebarFocusCard::secondaryTitle(Secondary action) {
    switch (action) {
    case Secondary::cancelFocus: return "Cancel Session";
    case Secondary::endBreak: return "End Break";
    case Secondary::skipBreak: return "Skip Break";
    case Secondary::endPreset: return "End Preset";
    }
    return "";
}

std::string DashboardSidebarFocusCard::secondarySymbol(Secondary action) {
    return action == Secondary::skipBreak ? "forward.fill" : "xmark";
}

void DashboardSidebarFocusCard::performSecondaryTimerAction(Secondary action, const State<bool>& confirmsEndingPreset) const {
    // The early return keeps endPreset away from the shared function below, so the controller
    // hears of it only through the dialog in body().
    if (action == Secondary::endPreset) {
        confirmsEndingPreset.set(true);
        return;
    }
    // The orvane:: is needed: inside the class the plain name finds this method first, which hides
    // the free function.
    orvane::performSecondaryTimerAction(action, *controller);
}

View DashboardSidebarFocusCard::body(Context& context) const {
    context.observe(controller->objectWillChange);
    // Held here and not in a look, so that it stays the same flag when the mode moves the card
    // from running to ready while the question is open.
    auto confirmsEndingPreset = context.state<bool>(false);
    // Built once per drawing and handed to the look.
    Presentation presentation = Presentation::make(*controller, context.clock().now(), false);
    View look;
    // There is no default, and look starts empty, so a mode added to the enum needs a case here to
    // show anything.
    switch (presentation.mode.value) {
    case ModeCase::idle: look = idleLook(presentation); break;
    case ModeCase::focusRunning:
    case ModeCase::focusPaused:
    case ModeCase::breakRunning:
    case ModeCase::breakPaused: look = runningLook(presentation, confirmsEndingPreset); break;
    case ModeCase::breakReady:
    case ModeCase::presetFocusReady:
    case ModeCase::focusCompleted: look = readyLook(presentation, confirmsEndingPreset); break;
    }
    // The callback keeps the controller's pointer and not this, because the card is a value that
    // may be gone when the dialog is answered. The controller itself has to outlive the drawn
    // view.
    FocusAppController* c = controller;
    // Attached to whichever look was chosen, so one dialog serves the end-preset button of both
    // the running and the ready look.
    return look.modifier(EndTimerPresetConfirmation{confirmsEndingPreset.binding(), [c] { c->endTimerPreset(); }});
}

View DashboardSidebarFocusCard::idleLook(const Presentation& p) const {
    auto preset = controller->selectedTimerPreset();
    // The presentation's project wins; the controller's selected one stands in when the
    // presentation names none, so the project line below has a name and a colour either way.
    FocusProject project = p.project.value_or(controller->selectedProject());
    std::vector<View> parts{
        OrvaneEyebrow{"Next focus", OrvanePalette::textTertiary()},
        HStack(VerticalAlignment::firstTextBaseline, 8, {
                                                            Text(wholeMinutes(p.focusMinutes))
                                                                .font(OrvaneFont::display34().monospacedDigit())
                                                                .foreground(OrvanePalette::textPrimary())
                                                                .lineLimit(1)
                                                                .minimumScaleFactor(0.7),
                                                            Spacer(4),
                                                            Text(preset ? preset->name : "Custom focus")
                                                                .font(OrvaneFont::regular12())
                                                                .foreground(OrvanePalette::textSecondary())
                                                                .lineLimit(1),
                                                        }),
        HStack(7, {ProjectDot{project.colorHex, 8}, Text(project.name).lineLimit(1)})
            .font(OrvaneFont::regular13())
            .foreground(OrvanePalette::textSecondary()),
    };
    // Tests whether a countdown is present, whatever its value. Its status line goes in before the
    // button, which is why the parts are collected in a list first.
    if (controller->autoStartCountdown().get())
        parts.push_back(Text(controller->statusText().get()).font(OrvaneFont::regular12()).foreground(OrvanePalette::textSecondary()).lineLimit(2));
    FocusAppController* c = controller;
    // The button shows "Start focus", while assistive technology gets the length too: 25 focus
    // minutes give "Start 25 minute focus".
    parts.push_back(Button(Label("Start focus", "play.fill").frame({.maxWidth = infinity}), [c] { c->startFocus(); })
                        .buttonStyle(OrvanePrimaryButtonStyle{OrvanePalette::accentControl(), std::nullopt, OrvanePrimaryButtonStyle::Size::regular})
                        .accessibilityLabel("Start " + std::to_string(p.focusMinutes) + " minute focus")
                        .prefersDefaultFocus());
    return lightCard(VStack(HorizontalAlignment::leading, 10, ViewList(std::move(parts))));
}

View DashboardSidebarFocusCard::runningLook(const Presentation& p, const State<bool>& confirmsEndingPreset) const {
    bool paused = p.mode.value == ModeCase::focusPaused || p.mode.value == ModeCase::breakPaused;
    // One colour for the status dot and the progress bar, so both turn amber together in a paused
    // focus or break.
    const Color& state = paused ? OrvanePalette::amber() : OrvanePalette::fixedMoss();
    const Color& cream = OrvanePalette::fixedCream();

    std::vector<View> status{
        Circle().fill(state).frame(7, 7),
        Text(platform::text::uppercased(runningTitle(p.mode))).font(OrvaneFont::semibold11()).tracking(1.3).lineLimit(1),
        Spacer(4),
    };
    // Only while a preset run is active does the status line end with the round count: round 2 of
    // 4 reads "2 / 4".
    if (const auto& run = controller->activeTimerPresetRun().get())
        status.push_back(Text(std::to_string(run->currentRound) + " / " + std::to_string(run->roundCount))
                             .font(OrvaneFont::semibold11())
                             .foreground(cream.opacity(0.7)));

    // The session's intention (an empty one counts as none), else the project, else the status.
    std::string detail = p.detail;
    const auto& session = controller->activeSession().get();
    // The checks go from the session to its intention to the text, since each may be dereferenced
    // only once the one before has passed.
    if (session && session->focusIntention && !session->focusIntention->empty()) detail = *session->focusIntention;
    else if (p.project) detail = p.project->name;

    FocusAppController* c = controller;
    // togglePause() serves both directions, since this look is drawn only for running and paused
    // modes; the ready look dispatches on its primary action instead.
    std::vector<View> buttons{
        Button(TimerSessionPanel::primaryActionLabel(p), [c] { c->togglePause(); })
            .buttonStyle(DashboardFocusCardButtonStyle{false})
            .prefersDefaultFocus(),
    };
    // Added between pause and expand when the presentation offers one; the expand button comes
    // last either way.
    if (p.secondaryAction)
        buttons.push_back(secondaryButton(*p.secondaryAction, confirmsEndingPreset, {.width = 20}, DashboardFocusCardButtonStyle{true}));
    buttons.push_back(Button(Image::symbol("arrow.up.left.and.arrow.down.right").frame({.width = 20}), onOpenFocusView)
                          .buttonStyle(DashboardFocusCardButtonStyle{true})
                          .help("Open focus view")
                          .accessibilityLabel("Open focus view"));

    // The clock ticks on its own; what is around it changes only with this body.
    return VStack(HorizontalAlignment::leading, 10, {
                                                        keptWhole(HStack(7, ViewList(std::move(status)))),
                                                        View(FocusClockText{&controller->clock(), FocusClockText::Format::clock})
                                                            .font(OrvaneFont::display34().monospacedDigit())
                                                            .lineLimit(1)
                                                            .minimumScaleFactor(0.7)
                                                            .accessibilityLabel("Time remaining"),
                                                        OrvaneProgressBar{p.progress, 5, state, cream.opacity(0.16)},
                                                        keptWhole(Text(detail).font(OrvaneFont::regular13()).foreground(cream.opacity(0.82)).lineLimit(2)),
                                                        keptWhole(HStack(6, ViewList(std::move(buttons)))),
                                                    })
        .foreground(cream)
        .padding(14)
        .frame({.maxWidth = infinity, .alignment = Alignment::leading()})
        .background(RoundedRectangle(16).fill(OrvanePalette::fixedForest()));
}

View DashboardSidebarFocusCard::readyLook(const Presentation& p, const State<bool>& confirmsEndingPreset) const {
    const char* label = "Start focus";
    switch (p.primaryAction.value) {
    case Primary::Case::startFocus: label = "Start focus"; break;
    case Primary::Case::pause: label = "Pause"; break;
    case Primary::Case::resume: label = "Resume"; break;
    case Primary::Case::startBreak: label = "Start break"; break;
    }
    // During a countdown the controller's status takes the place of the presentation's detail
    // line, so the card keeps the same number of parts.
    bool countingDown = controller->autoStartCountdown().get().has_value();
    FocusAppController* c = controller;
    // Copied because the button is pressed after this drawing, when the presentation that p refers
    // to, a local of body(), no longer exists.
    Primary primary = p.primaryAction;
    std::vector<View> buttons{
        Button(Text(label).lineLimit(1).frame({.maxWidth = infinity}), [c, primary] { performPrimaryTimerAction(primary, *c); })
            .buttonStyle(OrvanePrimaryButtonStyle{OrvanePalette::accentControl(), std::nullopt, OrvanePrimaryButtonStyle::Size::compact})
            .accessibilityLabel(primary.title())
            .prefersDefaultFocus(),
    };
    if (p.secondaryAction)
        buttons.push_back(secondaryButton(*p.secondaryAction, confirmsEndingPreset, {.width = 18, .height = 40},
                                          OrvaneSecondaryButtonStyle{OrvanePalette::textSecondary(), OrvanePrimaryButtonStyle::Size::compact}));
    // The headline may take two lines and shrink to 0.7 of its size, from 24 down to 16.8, before
    // it is cut.
    return lightCard(VStack(HorizontalAlignment::leading, 10, {
                                                                  View(OrvaneEyebrow{p.eyebrow, OrvanePalette::textTertiary()}).lineLimit(1),
                                                                  Text(p.headline)
                                                                      .font(Font::named("Caprasimo-Regular", 24))
                                                                      .foreground(OrvanePalette::textPrimary())
                                                                      .lineLimit(2)
                                                                      .minimumScaleFactor(0.7),
                                                                  Text(countingDown ? controller->statusText().get() : p.detail)
                                                                      .font(OrvaneFont::regular13())
                                                                      .foreground(OrvanePalette::textSecondary())
                                                                      .lineLimit(2),
                                                                  HStack(6, ViewList(std::move(buttons))),
                                                              }));
}

View DashboardSidebarFocusCard::secondaryButton(Secondary action, const State<bool>& confirmsEndingPreset, const Frame& frame, const ButtonStyle& style) const {
    // The callback owns a copy of the card, since this one may not live until the click. The State
    // is captured by copy too and has to lead to the same flag that body() gave to the dialog.
    auto card = *this;
    std::string title = secondaryTitle(action);
    return Button(Image::symbol(secondarySymbol(action)).frame(frame), [card, action, confirmsEndingPreset] {
               card.performSecondaryTimerAction(action, confirmsEndingPreset);
           })
        .buttonStyle(style)
        .help(title)
        .accessibilityLabel(title);
}


} // namespace orvane
