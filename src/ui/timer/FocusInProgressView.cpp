/*
 * Lays out the page of a session that runs or is paused as one centred column on a dark ground.
 * The body takes a single presentation snapshot per pass and hands it to the helpers, so the
 * status line, the growth strip and the buttons describe the same moment. The helpers are const
 * and read what the snapshot lacks straight from the controller: the preset run, the history, the
 * world and the settings. A button either acts on the controller at once or raises one of two
 * confirmation flags, and the alerts hung on the finished page then do the ending.
 */
#include "ui/timer/FocusInProgressView.h"

#include "model/projects/ProjectLookup.h"
#include "platform/foundation/Text.h"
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
#include "ui/tasks/SessionTaskCard.h"
#include "ui/timer/EndTimerPresetConfirmation.h"
#include "ui/timer/SessionSurfaceTexts.h"
#include "wallpaper/AssetSpriteView.h"

#include <algorithm>

namespace orvane {

using namespace platform::ui;
using Mode = FloatingTimerPresentation::Mode::Case;

namespace {

const Color& cream() { return OrvanePalette::fixedCream(); }
const Color& moss() { return OrvanePalette::fixedMoss(); }

Font semibold13() { return Font::named("Figtree-SemiBold", 13); }

// The chip's and the sound button's look: a translucent cream capsule 34 points high.
View capsuleChip(View content) {
    // The background comes after the padding and the frame, so the capsule fills the full 34
    // points and the 14 points on either side, not just the content.
    return content.font(semibold13()).padding(Edges::horizontal, 14).frame({.height = 34}).background(Capsule().fill(cream().opacity(0.12)));
}

bool isBreakMode(Mode mode) { return mode == Mode::breakRunning || mode == Mode::breakPaused; }
bool isPausedMode(Mode mode) { return mode == Mode::breakPaused || mode == Mode::focusPaused; }

} // namespace

std::optional<FocusGrowthStage> focusGrowthStage(int rawValue) {
    // The range check has to come before the cast, because a static_cast would turn 3 into a stage
    // with no name. 2 gives grown, while 3 and -1 give none.
    if (rawValue < 0 || rawValue > 2) return std::nullopt;
    return static_cast<FocusGrowthStage>(rawValue);
}

// This never returns grown, even at the very end: 0.49 is sprout, 0.5 is growing and 1.0 is still
// growing. The growth strip relies on it to show the full tree as something still to come.
FocusGrowthStage FocusInProgressView::currentStage(double progress) { return progress >= 0.5 ? FocusGrowthStage::growing : FocusGrowthStage::sprout; }

// Collects the parts first and joins them last, so a missing part leaves no stray separator. The
// order is fixed: break kind, round, then pause or end time.
std::string FocusInProgressView::statusLine(const FloatingTimerPresentation& p) const {
    std::vector<std::string> parts;
    // A break whose presentation carries no kind is called a short break.
    if (isBreakMode(p.mode.value)) parts.push_back(sessionKindTitle(p.mode.kind.value_or(SessionKind::shortBreak)));
    // "Focus" is the fallback when neither a break nor a preset run has supplied a part. A focus
    // inside a run therefore reads "Round 2 of 4" without the word, and a break outside a run
    // shows just its kind.
    if (const auto& run = controller.activeTimerPresetRun().get())
        parts.push_back("Round " + std::to_string(run->currentRound) + " of " + std::to_string(run->roundCount));
    else if (parts.empty())
        parts.push_back("Focus");
    // A paused session shows no end time, even if the presentation still has one. A running
    // session without a scheduled end adds nothing here.
    if (isPausedMode(p.mode.value)) parts.push_back("Paused");
    else if (p.scheduledEndDate) parts.push_back("ends " + sessionEndTimeFormatter(*p.scheduledEndDate));
    std::string line;
    // The separator goes in front of each part except the first, which finds the line still empty.
    for (const auto& part : parts) line += (line.empty() ? "" : " \u00b7 ") + part;
    return line;
}

// The presentation's own project wins; the preset run's project is looked up by its id only when
// the presentation has none.
std::optional<FocusProject> FocusInProgressView::chipProject(const FloatingTimerPresentation& p) const {
    if (p.project) return p.project;
    if (const auto& run = controller.activeTimerPresetRun().get()) return projectWithID(controller.projects().get(), run->projectID);
    return std::nullopt;
}

// Without a preset run the name is "Custom focus", so a project called Work gives "Work · Custom
// focus", and no project gives the name alone.
std::string FocusInProgressView::chipTitle(const FloatingTimerPresentation& p) const {
    const auto& run = controller.activeTimerPresetRun().get();
    std::string runName = run ? run->presetName : "Custom focus";
    if (auto project = chipProject(p)) return project->name + " \u00b7 " + runName;
    return runName;
}

View FocusInProgressView::body(Context& context) const {
    context.observe(controller.objectWillChange);
    auto confirmsEndingFocus = context.state(false);
    auto confirmsEndingPreset = context.state(false);
    // One reading of the clock serves the whole pass. Making a second presentation further down
    // could put the buttons and the status line on different sides of a change.
    const auto presentation = FloatingTimerPresentation::make(controller, context.clock().now(), false);
    const auto& session = controller.activeSession().get();
    // The layout follows the kind of the active session, not the presentation's mode. Without a
    // session this is false and the page takes its break form, which also keeps the session->id
    // below from being reached through a null session.
    const bool duringFocus = session && session->kind == SessionKind::focus;

    // The clock ticks on its own; the parts around it change only with this body.
    std::vector<View> column;
    // This check is the precondition of roundMarkers, which dereferences the run without testing
    // it.
    if (controller.activeTimerPresetRun().get()) column.push_back(keptWhole(roundMarkers()));
    column.push_back(VStack(HorizontalAlignment::center, 6,
                            {
                                keptWhole(Text(platform::text::uppercased(statusLine(presentation)))
                                              .tracking(1.8)
                                              .font(semibold13())
                                              .foreground(cream().opacity(0.72))
                                              .lineLimit(1)),
                                View(FocusClockText{&controller.clock(), FocusClockText::Format::clock})
                                    .font(OrvaneFont::display140().monospacedDigit())
                                    .lineLimit(1)
                                    .minimumScaleFactor(0.5)
                                    .accessibilityLabel("Time remaining"),
                            }));
    column.push_back(keptWhole(duringFocus ? growthStrip(presentation) : breakHero()));
    if (duringFocus) {
        column.push_back(sessionTaskCard(controller, session->id, SessionTaskCard::Context::running, SessionTaskCard::Tone::onDark));
    }
    column.push_back(keptWhole(buttonRow(presentation, confirmsEndingFocus, confirmsEndingPreset)));
    if (duringFocus)
        column.push_back(keptWhole(Text("Ending early keeps the time in your history, but no tree is planted.")
                                       .font(OrvaneFont::regular12())
                                       .foreground(cream().opacity(0.62))
                                       .multilineTextAlignment(TextAlignment::center)));

    // The alert actions can run long after this call has returned, so they capture a pointer to
    // the controller and not this view. The controller must outlive the page.
    FocusAppController* c = &controller;
    View front = VStack(HorizontalAlignment::center, 0,
                        {
                            keptWhole(header(presentation)),
                            Spacer(20),
                            VStack(HorizontalAlignment::center, 26, ViewList(std::move(column))).frame({.maxWidth = 560}),
                            Spacer(20),
                        })
                     .padding(EdgeInsets{28, 32, 28, 32});
    // The ink comes first in the stack and so lies behind the column. Both alerts are attached to
    // the whole page and wait for the flags that buttonRow sets; nothing is ended until their
    // action runs.
    return ZStack({View(OrvanePalette::fixedInk()), front})
        .foreground(cream())
        .colorScheme(ColorScheme::dark)
        .alert("End this focus early?", confirmsEndingFocus.binding(),
               {AlertButton::destructive("End Focus", [c] { c->cancelSession(); }), AlertButton::cancel("Keep Focusing")},
               "The time stays in your history, but no tree is planted.")
        .modifier(EndTimerPresetConfirmation{confirmsEndingPreset.binding(), [c] { c->endTimerPreset(); }});
}

View FocusInProgressView::header(const FloatingTimerPresentation& p) const {
    auto project = chipProject(p);
    std::vector<View> chip;
    if (project) chip.push_back(ProjectDot{project->colorHex, 8});
    chip.push_back(Text(chipTitle(p)).lineLimit(1));
    std::vector<View> row{capsuleChip(HStack(VerticalAlignment::center, 8, ViewList(std::move(chip)))), Spacer(12)};
    // Without a title for the chosen focus sound there is no sound button, and the row holds just
    // the chip and the spacer.
    if (auto title = focusSoundTitle(controller.wallpaperSettings().get().focusSound)) {
        // A copy of the callback goes into the button, so the click does not depend on this view
        // still existing.
        auto open = onOpenSoundSettings;
        row.push_back(Button(capsuleChip(Label(*title, "speaker.wave.2")).contentShape(Capsule()),
                             [open] {
                                 // Calling an empty std::function throws, so a page built without
                                 // a handler has a button that does nothing.
                                 if (open) open();
                             })
                          .buttonStyle(ButtonStyle::plain())
                          .help("Sound settings"));
    }
    return HStack(VerticalAlignment::center, ViewList(std::move(row)));
}

// Needs an active preset run; body calls it only when there is one.
View FocusInProgressView::roundMarkers() const {
    const auto& run = *controller.activeTimerPresetRun().get();
    // During a focus the current round is still open, so it does not count as done; in any other
    // phase it does. Round 3 of 4 gives 2 while focusing and 3 in the break after it.
    const std::int64_t done = run.phase == TimerPresetRunPhase::focus ? run.currentRound - 1 : run.currentRound;
    std::vector<View> markers;
    // At least one marker is drawn, even for a round count of 0.
    for (std::int64_t i = 1; i <= std::max<std::int64_t>(1, run.roundCount); ++i) {
        // The test for done comes first. In the focus of round 3 of 4 the markers are full, full,
        // half-bright and pale; in the following break the third is full too, as 3 <= 3 already
        // matches.
        Color fill = i <= done ? moss() : i == run.currentRound ? moss().opacity(0.55) : cream().opacity(0.2);
        markers.push_back(Capsule().fill(fill).frame(34, 6));
    }
    return HStack(VerticalAlignment::center, 8, ViewList(std::move(markers)))
        .accessibilityElement()
        .accessibilityLabel(run.phaseTitle());
}

// Draws sprout, sapling and grown tree in a row, with the current stage larger, circled and at
// full strength.
View FocusInProgressView::growthStrip(const FloatingTimerPresentation& p) const {
    // The presentation's reward species comes first; the species selected in the settings stands
    // in when there is none.
    const TreeSpecies species = p.rewardSpecies.value_or(TreeSpecies::resolve(controller.settings().get().selectedTreeSpeciesID));
    const FocusGrowthStage current = currentStage(p.progress);
    std::vector<View> cells;
    for (FocusGrowthStage stage : allFocusGrowthStages) {
        const bool isCurrent = stage == current;
        // Stages already passed are dimmed to 0.5 and those ahead to 0.35. At progress 0.6 the
        // three cells get 0.5, 1.0 and 0.35.
        const double opacity = isCurrent ? 1.0 : static_cast<int>(stage) < static_cast<int>(current) ? 0.5 : 0.35;
        std::string path = stage == FocusGrowthStage::sprout    ? sproutImagePath(species)
                           : stage == FocusGrowthStage::growing ? saplingImagePath(species)
                                                                : matureImagePath(species);
        // The sprout changes its wording once it is no longer current, and the last cell carries
        // the name of the species instead of a stage.
        std::string label = stage == FocusGrowthStage::sprout ? (isCurrent ? "Sprouting" : "Sprout") : stage == FocusGrowthStage::growing ? "Growing" : species.name;
        View sprite = isCurrent ? View(AssetSpriteView{path, 72, 1})
                                      .frame(92, 92, Alignment::bottom())
                                      .background(Circle().fill(moss().opacity(0.22)))
                                : View(AssetSpriteView{path, stage == FocusGrowthStage::grown ? 56.0 : 44.0, 1}).frame(60, 60, Alignment::bottom());
        View stack = VStack(HorizontalAlignment::center, 6,
                            {
                                sprite,
                                Text(label)
                                    .font(Font::named(isCurrent ? "Figtree-Bold" : "Figtree-Regular", 11))
                                    .foreground(isCurrent ? moss() : cream()),
                            })
                         .opacity(opacity);
        // The connecting line travels with the stage to its right, so the sprout has none and
        // three cells get two lines. The cells are aligned at the bottom, and the padding of 26
        // lifts the line off the level of the labels.
        if (stage == FocusGrowthStage::sprout) cells.push_back(stack);
        else cells.push_back(HStack(VerticalAlignment::bottom, 22, {Rectangle().fill(cream().opacity(0.3)).frame(40, 1).padding(Edges::bottom, 26), stack}));
    }
    return HStack(VerticalAlignment::bottom, 22, ViewList(std::move(cells)))
        .accessibilityElement()
        .accessibilityLabel(species.name + ", " + (p.progress < 0.5 ? "sprouting" : "growing"));
}

// Shows the tree of the latest completed focus. The plain text stands in both when no focus has
// been completed and when no world object belongs to that focus.
View FocusInProgressView::breakHero() const {
    auto latest = latestCompletedFocusSession(controller.sessionHistory().get());
    const WorldObject* grown = latest ? worldObjectGrownBySession(&*latest, controller.worldState().get().objects) : nullptr;
    if (!grown) return Text("Take a quiet moment").font(OrvaneFont::regular14()).foreground(cream().opacity(0.75));
    const auto& species = TreeSpecies::resolve(grown->treeSpeciesID);
    return VStack(HorizontalAlignment::center, 8,
                  {
                      View(AssetSpriteView{matureImagePath(species), 80, 1}).frame(100, 100, Alignment::bottom()).background(Circle().fill(moss().opacity(0.16))),
                      Text(species.name + " planted \u00b7 take a quiet moment").font(OrvaneFont::regular13()).foreground(cream().opacity(0.75)),
                  });
}

View FocusInProgressView::buttonRow(const FloatingTimerPresentation& p, const State<bool>& confirmsEndingFocus,
                                    const State<bool>& confirmsEndingPreset) const {
    using Secondary = FloatingTimerPresentation::SecondaryAction;
    FocusAppController* c = &controller;
    // The flag picks only the icon. The click calls togglePause whatever the title says, so the
    // controller decides between pausing and going on.
    const bool pausing = p.primaryAction.value == FloatingTimerPresentation::PrimaryAction::Case::pause;
    std::vector<View> buttons{
        Button(Label(p.primaryAction.title(), pausing ? "pause.fill" : "play.fill").padding(Edges::horizontal, 10), [c] { c->togglePause(); })
            .buttonStyle(OrvanePrimaryButtonStyle{cream(), OrvanePalette::fixedInk(), OrvanePrimaryButtonStyle::Size::large})
            .prefersDefaultFocus(),
    };
    if (p.secondaryAction) {
        Secondary action = *p.secondaryAction;
        auto outline = RoundedRectangle(13);
        buttons.push_back(Button(Text(secondaryActionTitle(action))
                                     .font(Font::named("Figtree-SemiBold", 15))
                                     .padding(Edges::horizontal, 20)
                                     .frame({.height = 48})
                                     .overlay(outline.stroke(cream().opacity(0.28), 1))
                                     .contentShape(outline),
                                 [c, action, confirmsEndingFocus, confirmsEndingPreset] {
                                     // Ending a focus or a preset only raises its flag and leaves
                                     // the work to the alert in body. Ending or skipping a break
                                     // acts at once, without a question.
                                     switch (action) {
                                     case Secondary::cancelFocus: confirmsEndingFocus.set(true); break;
                                     case Secondary::endPreset: confirmsEndingPreset.set(true); break;
                                     case Secondary::endBreak: c->cancelSession(); break;
                                     case Secondary::skipBreak: c->skipBreak(); break;
                                     }
                                 })
                              .buttonStyle(ButtonStyle::plain())
                              .accessibilityLabel(secondaryActionAccessibilityLabel(action)));
    }
    return HStack(VerticalAlignment::center, 10, ViewList(std::move(buttons)));
}

} // namespace orvane
