/*
 * Draws the card shown after a focus: the tree, what was achieved, the task card and the buttons
 * for what comes next. `body` finds the latest completed focus and the world object it grew, and
 * hands that object to the headline and detail line; either may be missing, and the texts have a
 * fallback for it. The round texts and button choices come from the active preset run and the
 * timer presentation. Buttons act through the controller, except that ending a preset first raises
 * the confirmation.
 */
#include "ui/timer/FocusCompleteView.h"

#include "model/registry/WorldRegistry.h"
#include "platform/foundation/Text.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Shape.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "session/FocusAppController.h"
#include "session/SessionKindTitle.h"
#include "session/TimerStartConfiguration.h"
#include "stats/metrics/WorldObjectLookups.h"
#include "ui/design/OrvaneButtonStyles.h"
#include "ui/design/OrvaneFont.h"
#include "ui/design/OrvanePalette.h"
#include "ui/tasks/SessionTaskCard.h"
#include "ui/timer/EndTimerPresetConfirmation.h"
#include "ui/timer/SessionSurfaceTexts.h"
#include "wallpaper/AssetSpriteView.h"

#include <cmath>

namespace orvane {

using namespace platform::ui;
using Mode = FloatingTimerPresentation::Mode::Case;

// Tries three texts in order. A preset waiting for its next focus names the coming round, for
// example "Focus 3 of 4 ready", even when a tree was grown. Otherwise the grown tree is named, and
// without one the plain text stands.
std::string FocusCompleteView::headline(const FloatingTimerPresentation& p, const WorldObject* reward) const {
    const auto& run = controller.activeTimerPresetRun().get();
    // The run is checked as well as the mode, because its round numbers are read next and it may
    // be empty.
    if (p.mode.value == Mode::presetFocusReady && run)
        return "Focus " + std::to_string(run->currentRound) + " of " + std::to_string(run->roundCount) + " ready";
    if (!reward) return "Focus complete";
    return TreeSpecies::resolve(reward->treeSpeciesID).name + " planted";
}

// Empty when the history holds no completed focus, and `body` then leaves the line out. The length
// and project come from that session, and the tree part is added just when there is a reward.
std::optional<std::string> FocusCompleteView::detailLine(const WorldObject* reward) const {
    auto latest = latestCompletedFocusSession(controller.sessionHistory().get());
    if (!latest) return std::nullopt;
    // A negative or NaN duration fails the comparison and counts as 0, so the conversion to whole
    // minutes does not see it.
    double seconds = latest->actualDurationSeconds > 0 ? latest->actualDurationSeconds : 0;
    // Halves round away from zero: 1 min 30 s reads "2 min".
    auto minutes = static_cast<long long>(std::round(seconds / 60));
    std::string line = std::to_string(minutes) + " min for " + controller.projectName(latest->projectId);
    if (reward) {
        // The world may be unknown to the registry, so the pointer is tested before its name is
        // used; the position is still shown.
        const auto* world = WorldRegistry::shared().definition(reward->worldID);
        line += " \u00b7 tree " + std::to_string(chapterPosition(*reward, controller.worldState().get().objects)) + " of 500 in " +
                (world ? world->displayName : std::string("Unavailable World"));
    }
    return line;
}

std::string FocusCompleteView::roundSummary() const {
    const auto& run = controller.activeTimerPresetRun().get();
    if (!run) return "Focus complete";
    // While the run awaits a focus, `currentRound` already names the coming round, so one is taken
    // off. Round 3 of 4 awaiting focus reads "Round 2 of 4 done"; in the other phases the number
    // stands as it is.
    auto done = run->currentRound - (run->phase == TimerPresetRunPhase::awaitingFocus ? 1 : 0);
    return "Round " + std::to_string(done) + " of " + std::to_string(run->roundCount) + " done";
}

// Names what follows for the two modes that wait for a start. A break without a stated kind is
// called a short break, and other modes give an empty text, which leaves the right side of the
// summary row blank.
std::string FocusCompleteView::nextStep(const FloatingTimerPresentation& p) {
    if (p.mode.value == Mode::breakReady) return "Next: " + platform::text::lowercased(sessionKindTitle(p.mode.kind.value_or(SessionKind::shortBreak)));
    if (p.mode.value == Mode::presetFocusReady) return "Next: focus";
    return "";
}

View FocusCompleteView::body(Context& context) const {
    context.observe(controller.objectWillChange);
    auto confirmsEndingPreset = context.state(false);
    const auto p = FloatingTimerPresentation::make(controller, context.clock().now(), false);
    const auto latest = latestCompletedFocusSession(controller.sessionHistory().get());
    // Null when there is no completed focus or no object was found for it. The pointer is used
    // while drawing; the button below keeps a copy of the id instead.
    const WorldObject* reward = latest ? worldObjectGrownBySession(&*latest, controller.worldState().get().objects) : nullptr;
    // Without a reward the picture falls back to the species selected in the settings, so the card
    // still shows a tree. The headline does not claim that one as planted, since it looks at
    // `reward` itself.
    const TreeSpecies& species = TreeSpecies::resolve(reward ? reward->treeSpeciesID : controller.settings().get().selectedTreeSpeciesID);
    FocusAppController* c = &controller;

    View hero = ZStack(Alignment::bottom(),
                       {
                           View(OrvanePalette::illustrationGreen()),
                           Rectangle().fill(OrvanePalette::illustrationGreenDeep()).frame({.height = 46}),
                           View(AssetSpriteView{matureImagePath(species), 150, 1})
                               .frame(170, 170, Alignment::bottom())
                               .padding(Edges::bottom, 12)
                               .accessibilityLabel(species.name),
                       })
                    .frame({.height = 200});

    std::vector<View> title{
        Text(headline(p, reward))
            .font(Font::named("Caprasimo-Regular", 34))
            .foreground(OrvanePalette::textPrimary())
            .multilineTextAlignment(TextAlignment::center),
    };
    // The detail line does not depend on the reward: a focus that grew nothing still shows its
    // minutes and project.
    if (auto detail = detailLine(reward))
        title.push_back(Text(*detail).font(Font::named("Figtree-Regular", 14)).foreground(OrvanePalette::textSecondary()).multilineTextAlignment(TextAlignment::center));
    if (reward) {
        auto show = onShowReward;
        UUID id = reward->id;
        title.push_back(Button(Text("Show in Chapter Overview").font(OrvaneFont::regular13()).foreground(OrvanePalette::accentText()),
                               [show, id] {
                                   // The callback is optional; without it the button is still
                                   // drawn but does nothing.
                                   if (show) show(id);
                               })
                            .buttonStyle(ButtonStyle::plain()));
    }

    std::vector<View> body{VStack(HorizontalAlignment::center, 6, ViewList(std::move(title)))};
    const auto& run = controller.activeTimerPresetRun().get();
    // The task card belongs to the session just finished, so it needs one. It is left out once the
    // preset run awaits its next focus, when the card has turned to the coming round.
    if (latest && !(run && run->phase == TimerPresetRunPhase::awaitingFocus)) {
        body.push_back(sessionTaskCard(controller, latest->id, SessionTaskCard::Context::completion, SessionTaskCard::Tone::onLight,
                                       controller.sessionHistory().get()));
    }

    std::vector<View> actions{
        HStack(VerticalAlignment::center, {Text(roundSummary()), Spacer(8), Text(nextStep(p))})
            .font(OrvaneFont::regular13())
            .foreground(OrvanePalette::textSecondary()),
    };
    // Shown while an auto-start countdown exists; the words come from the controller's status
    // text.
    if (controller.autoStartCountdown().get())
        actions.push_back(Text(controller.statusText().get())
                              .font(OrvaneFont::regular13())
                              .foreground(OrvanePalette::textPrimary())
                              .frame({.maxWidth = infinity, .alignment = Alignment::leading()}));
    // Copied out of `p`, a local of this call, because the button's action runs later. Title and
    // action use the same value, so the button does what it says.
    auto primary = p.primaryAction;
    actions.push_back(Button(Text(startButtonTitle(primary, controller)).frame({.maxWidth = infinity}), [c, primary] { performPrimaryTimerAction(primary, *c); })
                          .buttonStyle(OrvanePrimaryButtonStyle{OrvanePalette::accentControl(), std::nullopt, OrvanePrimaryButtonStyle::Size::large})
                          .prefersDefaultFocus());
    if (p.secondaryAction) {
        using Secondary = FloatingTimerPresentation::SecondaryAction;
        Secondary action = *p.secondaryAction;
        // The card's own titles: ending a focus from here needs no question, so it reads "Cancel".
        std::string label = action == Secondary::cancelFocus ? "Cancel" : secondaryActionTitle(action);
        actions.push_back(Button(Text(label).frame({.maxWidth = infinity}),
                                 [c, action, confirmsEndingPreset] {
                                     // Ending a preset just opens the question here; the run is
                                     // ended by the modifier at the bottom, after the user
                                     // confirms. Other secondary actions run at once.
                                     if (action == Secondary::endPreset) confirmsEndingPreset.set(true);
                                     else performSecondaryTimerAction(action, *c);
                                 })
                              .buttonStyle(OrvaneSecondaryButtonStyle{action == Secondary::endPreset ? OrvanePalette::coral() : OrvanePalette::textPrimary(),
                                                                      OrvanePrimaryButtonStyle::Size::large}));
    }
    body.push_back(VStack(HorizontalAlignment::center, 10, ViewList(std::move(actions))));

    // One shape serves both the clipping and the border, so the line follows the rounded corners
    // of the cut card.
    auto cardShape = RoundedRectangle(24);
    View card = VStack(HorizontalAlignment::center, 0,
                       {
                           hero,
                           VStack(HorizontalAlignment::center, 20, ViewList(std::move(body))).padding(EdgeInsets{24, 28, 26, 28}),
                       })
                    .frame({.width = 500})
                    .background(OrvanePalette::surface())
                    .clipShape(cardShape)
                    .overlay(cardShape.stroke(OrvanePalette::border(), 1))
                    .padding(32)
                    .frame({.maxWidth = infinity});
    // The confirmation is attached to the whole surface and shares `confirmsEndingPreset` with the
    // secondary button. Its action captures the controller pointer, so the controller must outlive
    // this view.
    return ZStack({View(OrvanePalette::controlFill()),
                   ScrollView(card).scrollIndicators(ScrollIndicatorVisibility::hidden).defaultScrollAnchor(UnitPoint::center())})
        .modifier(EndTimerPresetConfirmation{confirmsEndingPreset.binding(), [c] { c->endTimerPreset(); }});
}

} // namespace orvane
