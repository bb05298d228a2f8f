// The two layouts of the session panel: running (a dark top block with the status, the progress
// ring, the clock and the controls, over the session's task, what comes next and the sound row)
// and between sessions (the planted tree, what comes next, the task and the next step's buttons).

#include "ui/timer/TimerSessionPanel.h"

#include "model/projects/ProjectLookup.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Shape.h"
#include "platform/ui/Stack.h"
#include "platform/ui/Text.h"
#include "session/FocusAppController.h"
#include "session/FocusClockText.h"
#include "session/SessionKindTitle.h"
#include "session/TimerStartConfiguration.h"
#include "stats/metrics/WorldObjectLookups.h"
#include "ui/design/OrvaneButtonStyles.h"
#include "ui/design/OrvaneChrome.h"
#include "ui/design/OrvaneFont.h"
#include "ui/design/OrvanePalette.h"
#include "ui/design/QuickPanelIconButton.h"
#include "ui/tasks/SessionTaskCard.h"
#include "ui/tasks/TimerTaskRow.h"
#include "ui/timer/QuickPanelComponents.h"
#include "ui/timer/SessionSurfaceTexts.h"
#include "wallpaper/AssetSpriteView.h"

#include "platform/foundation/Text.h"

namespace orvane {

using namespace platform::ui;
using Mode = FloatingTimerPresentation::Mode::Case;
using Secondary = FloatingTimerPresentation::SecondaryAction;
using Destination = DashboardNavigationState::Destination;

// ---- Running.

View TimerSessionPanel::runningLayout(const FloatingTimerPresentation& p, bool paused, const Local& local) const {
    // The clock ticks on its own; the parts around it change only with this body.
    View top = VStack(HorizontalAlignment::leading, 16,
                      {
                          keptWhole(statusRow(p, paused)),
                          HStack(VerticalAlignment::center, 18,
                                 {
                                     keptWhole(progressRing(p, paused, local.reducesMotion)),
                                     VStack(HorizontalAlignment::leading, 4,
                                            {
                                                View(FocusClockText{&controller.clock(), FocusClockText::Format::clock})
                                                    .font(OrvaneFont::display54().monospacedDigit())
                                                    .lineLimit(1)
                                                    .minimumScaleFactor(0.6)
                                                    .accessibilityLabel("Time remaining"),
                                                keptWhole(Text(detailLine(p, paused))
                                                              .font(OrvaneFont::regular13())
                                                              .foreground(OrvanePalette::fixedCream().opacity(0.75))
                                                              .lineLimit(2)),
                                            }),
                                 }),
                          keptWhole(controlsRow(p, local)),
                      })
                   .foreground(OrvanePalette::fixedCream())
                   .padding(EdgeInsets{16, 18, 20, 18})
                   .frame({.maxWidth = infinity, .alignment = Alignment::leading()})
                   .background(OrvanePalette::fixedForest())
                   .colorScheme(ColorScheme::dark);
    // No spacing between the two, so the dark block meets the details directly; each brings its
    // own padding.
    return VStack(HorizontalAlignment::leading, 0, {top, keptWhole(detailsBlock(p))});
}

View TimerSessionPanel::statusRow(const FloatingTimerPresentation& p, bool paused) const {
    // The closure takes a copy of the callback instead of this panel, which may be gone by the
    // time of the click.
    auto navigate = onNavigate;
    std::vector<View> row{
        Circle().fill(paused ? OrvanePalette::amber() : OrvanePalette::fixedMoss()).frame(7, 7),
        Text(platform::text::uppercased(statusText(p, paused)))
            .tracking(1.3)
            .font(OrvaneFont::semibold11())
            .lineLimit(1)
            .frame({.maxWidth = infinity, .alignment = Alignment::leading()}),
        QuickPanelIconButton{"arrow.up.left.and.arrow.down.right", "Open focus view", true,
                             [navigate] {
                                 // Calling an empty std::function throws, so an unset callback
                                 // makes the click do nothing.
                                 if (navigate) navigate(Destination::today);
                             }},
    };
    // The close button appears only where the host can be dismissed. The status text takes all the
    // spare width, which keeps one or two buttons at the trailing edge.
    if (onDismiss) row.push_back(QuickPanelIconButton{"xmark", "Close Quick Focus", true, onDismiss});
    return HStack(VerticalAlignment::center, 8, ViewList(std::move(row)));
}

// Layers a faint full circle, the progress arc, a tinted disc and the centre picture. The disc is
// inset by 12 on each side of the 130 frame, which leaves 106, the same size as the centre's
// frame, so picture and disc share one edge. The whole ring is hidden from assistive technology.
View TimerSessionPanel::progressRing(const FloatingTimerPresentation& p, bool paused, bool reducesMotion) const {
    const Color accent = paused ? OrvanePalette::amber() : OrvanePalette::fixedMoss();
    View centre;
    // A focus session has a tree here; without a path the cup stands in. The tree is dimmed to 0.6
    // only in the focusPaused mode, whereas the amber accent follows the `paused` argument.
    if (auto path = ringTreeImage(p)) {
        centre = View(AssetSpriteView{*path, 96, p.mode.value == Mode::focusPaused ? 0.6 : 1.0}).frame(106, 106, Alignment::bottom()).offset(0, -6);
    } else {
        centre = View(Image::symbol("cup.and.saucer.fill")).font(Font::system(30)).foreground(OrvanePalette::fixedMoss()).frame(106, 106);
    }
    // Left empty under reduced motion, so the arc moves to a new progress without the 0.18 linear
    // animation.
    std::optional<Animation> animation;
    if (!reducesMotion) animation = Animation::linear(0.18);
    return ZStack({
                      Circle().stroke(OrvanePalette::fixedCream().opacity(0.14), StrokeStyle{.lineWidth = 6}),
                      Circle()
                          .trim(0, p.progress)
                          .stroke(accent, StrokeStyle{.lineWidth = 6, .cap = LineCap::round})
                          .rotationEffect(Angle::degrees(-90))
                          .animation(animation, p.progress),
                      Circle().fill(OrvanePalette::fixedMoss().opacity(0.18)).padding(12),
                      centre.clipShape(Circle()),
                  })
        .frame(130, 130)
        .accessibilityHidden();
}

// Decides both the picture and, by returning nothing, that the ring shows the cup: that happens
// without an active session or when its kind is not focus.
std::optional<std::string> TimerSessionPanel::ringTreeImage(const FloatingTimerPresentation& p) const {
    const auto& session = controller.activeSession().get();
    if (!session || session->kind != SessionKind::focus) return std::nullopt;
    // The presentation's reward species wins over the one selected in the settings. The fallback
    // is resolved either way, because value_or evaluates its argument first.
    const TreeSpecies species = p.rewardSpecies.value_or(TreeSpecies::resolve(controller.settings().get().selectedTreeSpeciesID));
    // The half-way point already belongs to the sapling: 0.49 gives the sprout, 0.5 the sapling.
    // The mature image is left to the layout shown between sessions.
    return p.progress < 0.5 ? sproutImagePath(species) : saplingImagePath(species);
}

// The primary button calls togglePause for pausing and resuming alike; only its label, taken from
// the presentation, differs. Return triggers it. The secondary button joins the row only when the
// presentation offers such an action.
View TimerSessionPanel::controlsRow(const FloatingTimerPresentation& p, const Local& local) const {
    FocusAppController* c = &controller;
    std::vector<View> row{
        Button(primaryActionLabel(p), [c] { c->togglePause(); })
            .buttonStyle(OrvanePrimaryButtonStyle{OrvanePalette::fixedCream(), OrvanePalette::fixedInk(), OrvanePrimaryButtonStyle::Size::regular})
            .keyboardShortcut(KeyEquivalent::returnKey()),
    };
    if (p.secondaryAction) row.push_back(secondaryButton(*p.secondaryAction, local, true));
    return HStack(VerticalAlignment::center, 8, ViewList(std::move(row)));
}

View TimerSessionPanel::secondaryButton(Secondary action, const Local& local, bool onDark) const {
    // The click handler works on a copy of the panel, since this one may not outlive the body. The
    // copy still refers to the same controller, and the action and local values are those of the
    // moment the button was built.
    const TimerSessionPanel panel = *this;
    auto run = [panel, action, local] { panel.performSecondaryAction(action, local); };
    // The dark variant draws its own outline in cream, because it sits on the forest-coloured
    // block. The same rounded shape serves as the click area, so the space around the words is
    // clickable too.
    if (onDark) {
        auto outline = RoundedRectangle(12);
        return Button(Text(secondaryActionTitle(action))
                          .font(Font::named("Figtree-SemiBold", 14))
                          .frame({.maxWidth = infinity, .minHeight = 42})
                          .overlay(outline.stroke(OrvanePalette::fixedCream().opacity(0.28), 1))
                          .contentShape(outline),
                      run)
            .buttonStyle(ButtonStyle::plain())
            .accessibilityLabel(secondaryActionAccessibilityLabel(action));
    }
    // On the light layout the shared secondary style does the drawing. Ending a preset is set
    // apart in coral; the other actions keep the primary text colour.
    return Button(Text(secondaryActionTitle(action)).frame({.maxWidth = infinity}), run)
        .buttonStyle(OrvaneSecondaryButtonStyle{action == Secondary::endPreset ? OrvanePalette::coral() : OrvanePalette::textPrimary(),
                                                OrvanePrimaryButtonStyle::Size::large});
}

// Collects blocks from top to bottom and leaves out those with nothing to show, so that the
// stack's spacing of 14 falls only between blocks that exist. The sound and companion row is the
// one that is added in every case.
View TimerSessionPanel::detailsBlock(const FloatingTimerPresentation& p) const {
    std::vector<View> blocks;
    const auto& session = controller.activeSession().get();
    // A break has no task of its own, so the card appears for a focus session only. No history is
    // passed, which leaves the card with the default empty list.
    if (session && session->kind == SessionKind::focus) {
        blocks.push_back(sessionTaskCard(controller, session->id, SessionTaskCard::Context::running, SessionTaskCard::Tone::onLight));
    }
    auto items = upNextItems(p);
    // Checked before the heading is made, so "Up next" never stands above an empty list.
    if (!items.empty()) {
        std::vector<View> list{OrvaneEyebrow{"Up next", OrvanePalette::textTertiary()}};
        for (const auto& [title, detail] : items)
            list.push_back(HStack(VerticalAlignment::center, {Text(title), Spacer(8), Text(detail).foreground(OrvanePalette::textSecondary())})
                               .font(OrvaneFont::regular14()));
        blocks.push_back(VStack(HorizontalAlignment::leading, 8, ViewList(std::move(list))));
    }
    std::vector<View> soundRow;
    // The row appears only when there is a sound title, which is why its state can be the fixed
    // word "On". A click leads to the sound settings and does not switch the sound.
    if (auto title = soundSourceTitle()) {
        auto navigate = onNavigate;
        auto shape = RoundedRectangle(11);
        soundRow.push_back(Button(HStack(VerticalAlignment::center, 10,
                                         {
                                             Image::symbol("speaker.wave.2"),
                                             Text(*title).frame({.maxWidth = infinity, .alignment = Alignment::leading()}),
                                             Text("On").foreground(OrvanePalette::textSecondary()),
                                         })
                                      .font(Font::named("Figtree-Medium", 13))
                                      .padding(Edges::horizontal, 12)
                                      .frame({.height = 40})
                                      .background(shape.fill(OrvanePalette::controlFill()))
                                      .contentShape(shape),
                                  [navigate] {
                                      if (navigate) navigate(Destination::soundSettings);
                                  })
                               .buttonStyle(ButtonStyle::plain())
                               .help("Sound settings"));
    } else {
        // Takes the place of the sound button, so the companion button after it stays at the
        // trailing edge.
        soundRow.push_back(Spacer(0));
    }
    auto toggle = onTogglePibbet;
    soundRow.push_back(QuickPanelPibbetButton{[toggle] {
        if (toggle) toggle();
    }});
    blocks.push_back(HStack(VerticalAlignment::center, 8, ViewList(std::move(soundRow))));
    return VStack(HorizontalAlignment::leading, 14, ViewList(std::move(blocks))).padding(EdgeInsets{16, 18, 16, 18});
}

// ---- Between sessions.

std::string TimerSessionPanel::completionHeadline(const FloatingTimerPresentation& p) const {
    const auto& run = controller.activeTimerPresetRun().get();
    // Needs both the mode and a run: round 2 of 4 gives "Focus 2 of 4 ready". In that mode without
    // a run, the code goes on to the tree wording below.
    if (p.mode.value == Mode::presetFocusReady && run)
        return "Focus " + std::to_string(run->currentRound) + " of " + std::to_string(run->roundCount) + " ready";
    // Two lookups have to succeed for "planted": a completed focus in the history and a world
    // object grown by it. If either is missing, the plain "Focus complete" is used.
    auto latest = latestCompletedFocusSession(controller.sessionHistory().get());
    if (latest)
        if (const WorldObject* grown = worldObjectGrownBySession(&*latest, controller.worldState().get().objects))
            return TreeSpecies::resolve(grown->treeSpeciesID).name + " planted";
    return "Focus complete";
}

// Has a value only while an automatic start is counting down. The layout then shows this text in
// place of the completion detail, so the two never appear together.
std::optional<std::string> TimerSessionPanel::countdownStatus() const {
    if (!controller.autoStartCountdown().get()) return std::nullopt;
    return controller.statusText().get();
}

std::string TimerSessionPanel::completionDetail(const FloatingTimerPresentation& p) const {
    // The kind is optional, so it is tested before it is read; a ready break without one falls
    // through to the presentation's own detail.
    if (p.mode.value == Mode::breakReady && p.mode.kind) {
        const auto& settings = controller.settings().get();
        // Any kind other than a long break uses the short break's minutes. With longBreakMinutes
        // 15, a long break's line ends in "15 min, when it fits your flow."
        auto minutes = *p.mode.kind == SessionKind::longBreak ? settings.longBreakMinutes : settings.shortBreakMinutes;
        return sessionKindTitle(*p.mode.kind) + " \u00b7 " + std::to_string(minutes) + " min, when it fits your flow.";
    }
    if (p.mode.value == Mode::presetFocusReady) return "The next focus starts when you are ready.";
    return p.detail;
}

std::string TimerSessionPanel::primaryButtonTitle(const FloatingTimerPresentation::PrimaryAction& action) const {
    return startButtonTitle(action, controller);
}

View TimerSessionPanel::completionLayout(const FloatingTimerPresentation& p, const Local& local) const {
    const auto latest = latestCompletedFocusSession(controller.sessionHistory().get());
    // Points into the controller's world objects, so it is read here at once and not handed to any
    // closure. It stays null without a completed focus or when that focus grew nothing.
    const WorldObject* grown = latest ? worldObjectGrownBySession(&*latest, controller.worldState().get().objects) : nullptr;
    // The medallion prefers the tree that was really grown, then the reward species, then the one
    // selected in the settings. The picture can therefore show a tree even when the headline says
    // only "Focus complete".
    const TreeSpecies species = grown ? TreeSpecies::resolve(grown->treeSpeciesID)
                                      : p.rewardSpecies.value_or(TreeSpecies::resolve(controller.settings().get().selectedTreeSpeciesID));
    // This one flag picks the eyebrow and the kind of task row. A ready preset looks ahead to the
    // next focus; the other modes look back at the latest finished one.
    const bool presetReady = p.mode.value == Mode::presetFocusReady;
    const auto& run = controller.activeTimerPresetRun().get();
    // The preset's name is used while its run is present, and "Routine" when the mode is set but
    // the run is not.
    const std::string eyebrow = presetReady ? (run ? run->presetName : "Routine") : "Focus complete";

    View medallion = ZStack(Alignment::bottom(),
                            {
                                Circle().fill(OrvanePalette::illustrationGreen()),
                                View(AssetSpriteView{matureImagePath(species), 76, 1}).padding(Edges::bottom, 10),
                            })
                         .frame(104, 104)
                         .clipShape(Circle())
                         .accessibilityLabel(species.name);
    View titleRow = HStack(VerticalAlignment::center, 16,
                           {
                               medallion,
                               VStack(HorizontalAlignment::leading, 4,
                                      {
                                          OrvaneEyebrow{eyebrow, OrvanePalette::textTertiary()},
                                          Text(completionHeadline(p)).font(Font::named("Caprasimo-Regular", 24)).lineLimit(2).minimumScaleFactor(0.8),
                                          Text(countdownStatus().value_or(completionDetail(p)))
                                              .font(OrvaneFont::regular13())
                                              .foreground(OrvanePalette::textSecondary())
                                              .lineLimit(2),
                                      }),
                           });

    // The rows are gathered in display order, and optional ones are simply not added. An empty
    // onDismiss is passed on as it is, which lets the header choose between its two forms.
    std::vector<View> rows{QuickPanelHeader{controller, onNavigate, onTogglePibbet, onDismiss}, titleRow};
    auto* configuration = &controller.timerStartConfiguration();
    if (presetReady) {
        // Without usable task sync there is no row for choosing a task, and the buttons follow the
        // title directly. When it is shown, the choice goes to the start configuration, whose
        // current project is looked up for the button.
        if (controller.taskSync().isUsable()) {
            auto shape = RoundedRectangle(12);
            rows.push_back(View(TaskSelectionButton{
                                    .sync = &controller.taskSync(),
                                    .configuration = configuration,
                                    .project = projectWithID(controller.projects().get(), configuration->projectID()),
                                    .style = TaskSelectionButton::Style::listRow,
                                })
                               .background(shape.fill(OrvanePalette::fieldFill()))
                               .clipShape(shape)
                               .overlay(shape.stroke(OrvanePalette::border(), 1)));
        }
    } else if (latest) {
        // Uses the id of the finished session, not of an active one, and hands over the whole
        // history. With no completed focus there is no card.
        rows.push_back(sessionTaskCard(controller, latest->id, SessionTaskCard::Context::completion, SessionTaskCard::Tone::onLight,
                                       controller.sessionHistory().get()));
    }
    const auto& persistence = controller.persistenceErrorMessage().get();
    const auto& presetError = controller.timerPresetErrorMessage().get();
    // One message at most is shown: a persistence error hides a preset error until it is cleared.
    // The last two arguments let the label grow in height, so a long message wraps instead of
    // being cut.
    if (const auto& message = persistence ? persistence : presetError)
        rows.push_back(Label(*message, "exclamationmark.triangle").font(OrvaneFont::regular12()).foreground(OrvanePalette::coral()).fixedSize(false, true));

    const TimerSessionPanel panel = *this;
    // Copied into both the title and the handler, so the button carries out the action its title
    // named when it was built, even if the controller's state has moved on by the click.
    const auto primary = p.primaryAction;
    std::vector<View> buttons{
        Button(Label(primaryButtonTitle(primary), "play.fill").frame({.maxWidth = infinity}), [panel, primary] { panel.performPrimaryAction(primary); })
            .buttonStyle(OrvanePrimaryButtonStyle{OrvanePalette::accentControl(), std::nullopt, OrvanePrimaryButtonStyle::Size::large})
            .keyboardShortcut(KeyEquivalent::returnKey()),
    };
    // The light variant is asked for here, stacked under the primary button and not beside it as
    // in the running layout.
    if (p.secondaryAction) buttons.push_back(secondaryButton(*p.secondaryAction, local, false));
    rows.push_back(VStack(HorizontalAlignment::center, 8, ViewList(std::move(buttons))));
    return VStack(HorizontalAlignment::leading, 16, ViewList(std::move(rows))).padding(EdgeInsets{16, 18, 18, 18});
}

View TimerSessionPanel::primaryActionLabel(const FloatingTimerPresentation& presentation) {
    // Only pausing gets the pause symbol; any other primary action, resuming included, shows the
    // play symbol.
    const bool pausing = presentation.primaryAction.value == FloatingTimerPresentation::PrimaryAction::Case::pause;
    return Label(presentation.primaryAction.title(), pausing ? "pause.fill" : "play.fill").frame({.maxWidth = infinity});
}

} // namespace orvane
