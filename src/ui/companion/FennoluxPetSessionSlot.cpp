// The pet's session slot: the speech bubble while nothing counts down, the status capsule while a
// focus or a break runs or is paused, and the action card while the user opened it.

#include "ui/companion/FennoluxPetView.h"
#include "model/species/TreeSpecies.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Shape.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "session/FocusAppController.h"
#include "session/FocusClockText.h"
#include "session/TimerStartConfiguration.h"
#include "ui/companion/FennoluxPetViewScope.h"
#include "ui/companion/FennoluxPetWindowController.h"
#include "ui/design/OrvaneButtonStyles.h"
#include "ui/design/OrvanePalette.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace orvane {

using namespace platform::ui;
using Mode = FloatingTimerPresentation::Mode;
using SecondaryAction = FloatingTimerPresentation::SecondaryAction;

// ---- Speech bubble

std::string_view FennoluxPetView::article(std::string_view name) {
    // Taking the front of an empty view is undefined, so an empty name is answered first.
    if (name.empty()) return "a";
    // The character functions accept only unsigned char values and EOF; a plain char above 127
    // could be negative.
    char first = static_cast<char>(std::tolower(static_cast<unsigned char>(name.front())));
    // Only the first letter counts, in either case: "Oak" gives "an", "Birch" gives "a".
    return std::string_view("aeiou").find(first) != std::string_view::npos ? "an" : "a";
}

// Modes without a line of their own, and idle without the Halloween decorations, leave the switch
// and share the last sentence. With 25 minutes and the name "Oak" it reads "Ready when you are. 25
// minutes grows an Oak."
std::string FennoluxPetView::speechText(const FennoluxPetPresentation& presentation, bool halloweenDecorations,
                                        std::int64_t focusMinutes, std::string_view speciesName) {
    switch (presentation.mode.value) {
    case Mode::Case::breakReady: return "Break ready. Take it when it fits.";
    case Mode::Case::focusCompleted: return "One new tree. Look outside.";
    // The full stop is added here, so the status text is expected to come without one.
    case Mode::Case::presetFocusReady: return presentation.statusText + ". Click me to start.";
    case Mode::Case::idle:
        if (halloweenDecorations) return "A little spooky. A little focused.";
        break;
    default: break;
    }
    return "Ready when you are. " + std::to_string(focusMinutes) + " minutes grows " + std::string(article(speciesName)) + " " +
           std::string(speciesName) + ".";
}

// Collects the live settings for the static function of the same name, whose wording depends on
// its arguments alone.
std::string FennoluxPetView::Scope::speechText(const FennoluxPetPresentation& presentation) const {
    auto& configuration = controller.timerStartConfiguration();
    const TreeSpecies& species = TreeSpecies::resolve(configuration.treeSpeciesID());
    return FennoluxPetView::speechText(presentation, controller.wallpaperSettings().get().halloweenDecorationsEnabled,
                                       configuration.focusMinutes(), species.name);
}

View FennoluxPetView::Scope::speechBubble(const std::string& text) const {
    // The square's centre lies on the bubble's bottom edge: aligned to the bottom it is 5 points
    // above, and the offset moves it down by 5. Turned by 45 degrees, its half diagonal of about 7
    // points shows below as the tip. It needs the same fill as the bubble to look like one shape.
    View tail = Shape::rectangle().fill(OrvanePalette::surface()).frame(10, 10).rotationEffect(Angle::degrees(45)).offset(0, 5);
    return VStack(HorizontalAlignment::leading, 2,
                  {
                      Text("PIBBET").font(Font::named("Figtree-Bold", 9)).tracking(1.2).foreground(OrvanePalette::heading()),
                      Text(text)
                          .font(Font::named("Figtree-Regular", 12))
                          .foreground(OrvanePalette::textPrimary())
                          .lineLimit(largeText() ? 4 : 2)
                          .fixedSize(false, true)
                          .accessibilityIdentifier("pibbet.speech"),
                  })
        .padding(EdgeInsets{.top = 7, .leading = 10, .bottom = 7, .trailing = 10})
        .frame({.maxWidth = infinity, .alignment = Alignment::leading()})
        .background(Shape::roundedRectangle(14).fill(OrvanePalette::surface()).shadow(Color::black().opacity(0.22), 8, 0, 3))
        .overlay(tail, Alignment::bottom())
        .accessibilityElement(AccessibilityChildren::combine)
        .accessibilityIdentifier("pibbet.bubble");
}

// ---- Status capsule

std::string FennoluxPetView::capitalizedWords(std::string_view text) {
    // Only white space starts a new word, and all other letters are lowered: "focus READY" becomes
    // "Focus Ready", while "long-term" becomes "Long-term". White space is kept as it is, so the
    // length never changes.
    std::string out(text);
    bool wordStart = true;
    for (char& ch : out) {
        auto c = static_cast<unsigned char>(ch);
        if (std::isspace(c)) {
            wordStart = true;
            continue;
        }
        ch = static_cast<char>(wordStart ? std::toupper(c) : std::tolower(c));
        wordStart = false;
    }
    return out;
}

// The order decides: a pause hides everything else, then a focus session shows its intention or,
// without one, its project's name. Breaks, and modes with no session, fall back to the status
// text.
std::string FennoluxPetView::statusSubtitle(const FennoluxPetPresentation& presentation, const FocusAppController& controller) {
    if (isPresentationPaused(presentation.mode)) return "Paused";
    const auto& session = controller.activeSession().get();
    if (session && session->kind == SessionKind::focus)
        return session->focusIntention ? *session->focusIntention : controller.projectName(session->projectId);
    return capitalizedWords(presentation.statusText);
}

// Clamping alone would let NaN through, because every comparison with it is false. Other values
// are held to the range the arc is trimmed by: 1.2 becomes 1 and -0.1 becomes 0.
double FennoluxPetView::ringProgress(double timerProgress) {
    return std::isnan(timerProgress) ? 0 : std::clamp(timerProgress, 0.0, 1.0);
}

View FennoluxPetView::Scope::statusCapsule(const FennoluxPetPresentation& presentation) const {
    // Read once for the ring's colour and the button's symbol and label, so these agree within one
    // build.
    bool paused = isPresentationPaused(presentation.mode);
    double progress = ringProgress(controller.timerProgress().get());
    const Color& cream = OrvanePalette::fixedCream();

    // The faint full circle keeps the ring visible at zero progress. The arc above it is turned
    // back a quarter so that it starts at the top. Screen readers skip the ring, as the clock
    // beside it already tells the time.
    View ring = ZStack({
                           Shape::circle().stroke(cream.opacity(0.18), StrokeStyle{.lineWidth = 3, .cap = LineCap::butt}),
                           Shape::circle()
                               .trim(0, progress)
                               .stroke(paused ? OrvanePalette::amber() : OrvanePalette::fixedMoss(),
                                       StrokeStyle{.lineWidth = 3, .cap = LineCap::round})
                               .rotationEffect(Angle::degrees(-90))
                               .accessibilityIdentifier("pibbet.progressArc"),
                       })
                    .frame(22, 22)
                    .accessibilityHidden();
    // The clock view gets the clock itself, not a finished text, so it can follow the time without
    // a rebuild of this body. Digits of equal width keep the text from shifting as they change,
    // and a long time may shrink from 20 to 14 points before it is cut. The column takes the spare
    // width, which keeps the buttons at the trailing edge.
    View clockColumn = VStack(HorizontalAlignment::leading, 0,
                              {
                                  View(FocusClockText{&controller.clock(), FocusClockText::Format::clock})
                                      .font(Font::named("Caprasimo-Regular", 20).monospacedDigit())
                                      .lineLimit(1)
                                      .minimumScaleFactor(0.7)
                                      .accessibilityIdentifier("pibbet.clock"),
                                  keptWhole(Text(statusSubtitle(presentation, controller))
                                                .font(Font::named("Figtree-Regular", 10))
                                                .foreground(cream.opacity(0.72))
                                                .lineLimit(1)
                                                .accessibilityIdentifier("pibbet.subtitle")),
                              })
                           .frame({.maxWidth = infinity, .alignment = Alignment::leading()})
                           .accessibilityElement(AccessibilityChildren::combine);
    // The handlers run after this call, when the scope may be gone, so they hold pointers to the
    // controllers instead. Both controllers must outlive the view.
    FocusAppController* c = &controller;
    FennoluxPetWindowController* window = &windowController;
    // One button serves both ways: the symbol and label change, but the action is the same toggle,
    // so the controller's state at the time of the press decides what happens.
    View pauseButton = Button(Image::symbol(paused ? "play.fill" : "pause.fill")
                                  .font(Font::system(12, FontWeight::bold))
                                  .foreground(OrvanePalette::fixedInk())
                                  .frame(32, 32)
                                  .background(Shape::circle().fill(cream)),
                              [c] { c->togglePause(); })
                           .buttonStyle(ButtonStyle::plain())
                           .contentShape(Shape::circle())
                           .accessibilityLabel(paused ? "Resume" : "Pause");
    View showSession = Button(Image::symbol("arrow.up.left.and.arrow.down.right")
                                  .font(Font::system(11, FontWeight::semibold))
                                  .foreground(cream)
                                  .frame(32, 32)
                                  .background(Shape::circle().fill(cream.opacity(0.14))),
                              [window] { window->openTimerConfiguration(); })
                           .buttonStyle(ButtonStyle::plain())
                           .contentShape(Shape::circle())
                           .help("Show session")
                           .accessibilityLabel("Show session");
    // The clock ticks on its own; what is beside it changes only with this body.
    return HStack(VerticalAlignment::center, 8, {keptWhole(ring), clockColumn, keptWhole(pauseButton), keptWhole(showSession)})
        .foreground(cream)
        .padding(EdgeInsets{.top = 0, .leading = 12, .bottom = 0, .trailing = 5})
        .frame({.height = 44, .maxWidth = infinity})
        .background(Shape::capsule().fill(OrvanePalette::fixedForest()).shadow(Color::black().opacity(0.3), 8, 0, 4))
        .accessibilityElement(AccessibilityChildren::contain)
        .accessibilityLabel(presentation.statusText)
        .accessibilityIdentifier("pibbet.capsule");
}

// ---- Action card

namespace {

// The visible label is short to fit beside the primary button; the spoken one is fuller, since
// "End" alone could mean the break or the preset. The pointers refer to string literals, so
// nothing here owns memory.
struct SecondaryFace {
    const char* label;
    const char* accessibilityLabel;
    bool destructive;
};

SecondaryFace face(SecondaryAction action) {
    switch (action) {
    case SecondaryAction::cancelFocus: return {"Cancel", "Cancel Session", true};
    case SecondaryAction::endBreak: return {"End", "End Break", false};
    case SecondaryAction::skipBreak: return {"Skip", "Skip Break", false};
    case SecondaryAction::endPreset: return {"End", "End Preset", false};
    }
    // Reached only by a value outside the listed actions. Leaving out a default branch lets the
    // compiler warn when a new action has no face.
    return {"End", "End", false};
}

} // namespace

void FennoluxPetView::Scope::performPrimaryAction() const {
    // Read at the press, not when the card was built, and before the card collapses, so that
    // collapsing cannot change which action is carried out.
    auto action = presentation().primaryAction;
    collapseActions(true);
    switch (action.value) {
    case FloatingTimerPresentation::PrimaryAction::Case::pause:
    case FloatingTimerPresentation::PrimaryAction::Case::resume: controller.togglePause(); break;
    case FloatingTimerPresentation::PrimaryAction::Case::startFocus: controller.startFocus(); break;
    // The controller starts whichever break is pending.
    case FloatingTimerPresentation::PrimaryAction::Case::startBreak: controller.startBreak(); break;
    }
}

// Unlike the primary action, this one is handed in by the button, so a press does what its label
// said even if the presentation has changed since. The card collapses first here too.
void FennoluxPetView::Scope::performSecondaryAction(SecondaryAction action) const {
    collapseActions(true);
    switch (action) {
    // Cancelling a focus and ending a running break are the same call; only skipping a break has
    // its own.
    case SecondaryAction::cancelFocus:
    case SecondaryAction::endBreak: controller.cancelSession(); break;
    case SecondaryAction::skipBreak: controller.skipBreak(); break;
    // A preset is ended where it can be seen whole: the quick focus panel.
    case SecondaryAction::endPreset: windowController.openQuickFocus(); break;
    }
}

View FennoluxPetView::Scope::actionCard(const FennoluxPetPresentation& presentation) const {
    bool large = largeText();
    // Shared by the status line and the primary button, so the two match.
    Color accent = accentColor(presentation);
    // Only pausing gets the pause symbol; resuming and both kinds of start show the play symbol.
    bool pauses = presentation.primaryAction.value == FloatingTimerPresentation::PrimaryAction::Case::pause;
    // The button handlers keep this copy, because they run after the call has returned.
    Scope scope = *this;
    View header = VStack(HorizontalAlignment::leading, 2,
                         {
                             Text(presentation.statusText)
                                 .font(Font::system(11, FontWeight::bold))
                                 .foreground(accent)
                                 .lineLimit(large ? 2 : 1)
                                 .accessibilityIdentifier("pibbet.card.status"),
                             Text(presentation.detailText)
                                 .font(Font::system(11, FontWeight::medium))
                                 .foreground(OrvanePalette::textSecondary())
                                 .lineLimit(large ? 3 : 1)
                                 .accessibilityIdentifier("pibbet.card.detail"),
                         });
    // Holds one or two buttons, as the secondary action is optional. The primary label stretches,
    // so alone it fills the row, and otherwise it takes what the secondary button leaves.
    std::vector<View> buttons;
    buttons.push_back(Button(View(Label(presentation.primaryAction.title(), pauses ? "pause.fill" : "play.fill"))
                                 .lineLimit(1)
                                 .frame({.maxWidth = infinity}),
                             [scope] { scope.performPrimaryAction(); })
                          .buttonStyle(OrvanePrimaryButtonStyle{accent, std::nullopt, OrvanePrimaryButtonStyle::Size::compact})
                          .accessibilityIdentifier("pibbet.card.primary"));
    if (auto secondary = presentation.secondaryAction) {
        SecondaryFace f = face(*secondary);
        // Captured by value, so the handler does not depend on the presentation, which is only
        // borrowed for this call.
        SecondaryAction shown = *secondary;
        buttons.push_back(Button(Text(f.label).lineLimit(1), [scope, shown] { scope.performSecondaryAction(shown); })
                              .buttonStyle(OrvaneSecondaryButtonStyle{f.destructive ? OrvanePalette::coral() : OrvanePalette::textSecondary(),
                                                                      OrvanePrimaryButtonStyle::Size::compact})
                              .accessibilityLabel(f.accessibilityLabel)
                              .accessibilityIdentifier("pibbet.card.secondary"));
    }
    // The card contains its children for accessibility instead of combining them as the bubble
    // does, so that each button can still be reached and pressed by itself.
    return VStack(HorizontalAlignment::leading, 7, {header, HStack(VerticalAlignment::center, 7, ViewList(buttons))})
        .padding(10)
        .frame({.maxWidth = infinity, .alignment = Alignment::leading()})
        .background(Shape::roundedRectangle(18).fill(OrvanePalette::canvas()).shadow(Color::black().opacity(0.22), 8, 0, 3))
        .overlay(Shape::roundedRectangle(18).stroke(OrvanePalette::border(), 1))
        .accessibilityElement(AccessibilityChildren::contain)
        .accessibilityIdentifier("pibbet.card");
}

} // namespace orvane
