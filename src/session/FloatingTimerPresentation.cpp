/*
 * Turns the controller's current state into one value holding the texts, tint, progress and
 * buttons a timer surface draws, and carries a pressed button back to the controller. `make` tests
 * the possible situations in a fixed order and hands the first that applies to its own builder: a
 * playing completion, an active session, a preset run awaiting focus, an idle timer, and last a
 * pending break. Each builder fills a fresh value and leaves fields that do not apply at their
 * defaults. The two `perform…` functions close the loop: the action stored in the value selects a
 * controller call.
 */
#include "session/FloatingTimerPresentation.h"

#include "model/projects/ProjectLookup.h"
#include "platform/foundation/Text.h"
#include "session/FocusAppController.h"
#include "session/FocusClockText.h"
#include "session/SessionKindTitle.h"
#include "session/TimerStartConfiguration.h"

#include <algorithm>
#include <cmath>

namespace orvane {

namespace {

using Presentation = FloatingTimerPresentation;
using platform::text::uppercased;

// Any kind other than the long break gets the short break's length. The figure comes from the
// settings, not from a preset run.
std::int64_t breakMinutes(const PomodoroSettings& settings, SessionKind kind) {
    return kind == SessionKind::longBreak ? settings.longBreakMinutes : settings.shortBreakMinutes;
}

// Whole minutes of a length in seconds, halves away from zero.
std::int64_t roundedMinutes(double seconds) {
    // NaN would pass through the clamp below unchanged, and rounding it to an integer has no
    // defined result. Infinities give 0 too, not the clamp's bound.
    if (!std::isfinite(seconds)) return 0;
    // The clamp keeps the quotient within what a 64-bit integer can hold. 90 seconds is 1.5 and
    // gives 2; 89 seconds is about 1.48 and gives 1.
    return std::llround(std::clamp(seconds / 60, -1e12, 1e12));
}

std::string clockText(const FocusAppController& controller) {
    return FocusClockText::clockString(static_cast<double>(controller.clock().remainingWholeSeconds.get()));
}

// The completion effect is playing at `now`: started, and not yet run out.
bool isPlaying(const WallpaperCompletionEffect& effect, Date now) {
    // Negative when `now` lies before the start, for instance after the system clock was set back;
    // that counts as not playing. The end is exclusive, so an effect of length 0 never plays.
    double elapsed = now - effect.startedAt;
    return elapsed >= 0 && elapsed < effect.duration;
}

// Mixes two lengths: the detail line names the coming break's minutes, while `focusMinutes` keeps
// the focus length from the settings. The tree comes from the effect, not from the current
// selection.
Presentation completion(const FocusAppController& controller, SessionKind kind, const WallpaperCompletionEffect& effect) {
    const auto& settings = controller.settings().get();
    const TreeSpecies& species = TreeSpecies::resolve(effect.treeSpeciesID);
    Presentation p;
    p.mode = Presentation::Mode::focusCompleted();
    p.eyebrow = "FOCUS COMPLETE";
    p.headline = species.name + " planted";
    p.detail = sessionKindTitle(kind) + " · " + std::to_string(breakMinutes(settings, kind)) + " min";
    p.progress = 1;
    p.accent = Presentation::Accent::gold;
    p.primaryAction = Presentation::PrimaryAction::startBreak(kind);
    p.secondaryAction = Presentation::SecondaryAction::skipBreak;
    p.rewardSpecies = species;
    p.focusMinutes = settings.focusMinutes;
    p.heroState = Presentation::HeroState::completedTree(species);
    return p;
}

// Project, tree and focus length come from the run itself, so the current settings and launch
// draft have no say here.
Presentation presetFocusReady(const FocusAppController& controller, const ActiveTimerPresetRun& run) {
    Presentation p;
    p.mode = Presentation::Mode::presetFocusReady();
    p.eyebrow = uppercased(run.presetName);
    p.headline = run.phaseTitle();
    p.detail = "Start when you are ready";
    p.primaryAction = Presentation::PrimaryAction::startFocus();
    p.secondaryAction = Presentation::SecondaryAction::endPreset;
    p.project = projectWithID(controller.projects().get(), run.projectID);
    p.rewardSpecies = TreeSpecies::resolve(run.treeSpeciesID);
    p.focusMinutes = run.focusMinutes;
    return p;
}

// The tree goes into `heroState` and `rewardSpecies` stays empty; `idlePreset` does the reverse.
Presentation idle(const FocusAppController& controller) {
    const auto& settings = controller.settings().get();
    FocusProject project = controller.selectedProject();
    Presentation p;
    p.mode = Presentation::Mode::idle();
    p.eyebrow = "READY · " + uppercased(project.name);
    p.headline = "Ready to focus";
    p.detail = std::to_string(settings.focusMinutes) + " min focus";
    p.primaryAction = Presentation::PrimaryAction::startFocus();
    p.project = project;
    p.focusMinutes = settings.focusMinutes;
    p.showsConfiguration = true;
    p.heroState = Presentation::HeroState::planting(TreeSpecies::resolve(settings.selectedTreeSpeciesID));
    return p;
}

// The controller cannot be const here: `timerStartConfiguration()` creates its object on first
// use. `make` takes a non-const controller for the same reason.
Presentation idlePreset(FocusAppController& controller, const TimerPreset& preset) {
    const auto& draft = controller.timerPresetLaunchDraft().get();
    // The focus length is asked of the start configuration, whereas break length and round count
    // come straight from the preset.
    std::int64_t f = controller.timerStartConfiguration().focusMinutes();
    std::int64_t b = preset.breakMinutes;
    std::int64_t r = preset.roundCount;
    Presentation p;
    p.mode = Presentation::Mode::idle();
    p.eyebrow = uppercased(preset.name);
    p.headline = std::to_string(f) + "/" + std::to_string(b) + " × " + std::to_string(r);
    // Every round counts with a break, the last one included: 25 and 5 minutes over 4 rounds give
    // (25 + 5) × 4 = 120 min.
    p.detail = std::to_string((f + b) * r) + " min across " + std::to_string(r) + " rounds";
    p.primaryAction = Presentation::PrimaryAction::startFocus();
    // The draft overrides the preset field by field: a draft that sets only a tree still leaves
    // the preset's project in place.
    p.project = projectWithID(controller.projects().get(),
                              draft && draft->projectID ? *draft->projectID : preset.projectID);
    p.rewardSpecies = TreeSpecies::resolve(draft && draft->treeSpeciesID ? *draft->treeSpeciesID : preset.treeSpeciesID);
    p.focusMinutes = f;
    p.showsConfiguration = true;
    return p;
}

Presentation breakReady(const FocusAppController& controller, SessionKind kind) {
    const auto& settings = controller.settings().get();
    std::int64_t minutes = breakMinutes(settings, kind);
    Presentation p;
    p.mode = Presentation::Mode::breakReady(kind);
    p.eyebrow = "NEXT · " + uppercased(sessionKindTitle(kind));
    p.headline = std::to_string(minutes) + " min";
    p.detail = "Ready when you are";
    p.accent = Presentation::Accent::teal;
    p.primaryAction = Presentation::PrimaryAction::startBreak(kind);
    p.secondaryAction = Presentation::SecondaryAction::skipBreak;
    // The tree just planted: the effect's (played out or not), else the world's newest object.
    if (const auto& effect = controller.completionEffect().get())
        p.rewardSpecies = TreeSpecies::resolve(effect->treeSpeciesID);
    else if (const auto& objects = controller.worldState().get().objects; !objects.empty())
        p.rewardSpecies = TreeSpecies::resolve(objects.back().treeSpeciesID);
    // Here the field holds the length of the break, not of a focus.
    p.focusMinutes = minutes;
    p.heroState = Presentation::HeroState::breakReady(kind);
    return p;
}

} // namespace

std::string FloatingTimerPresentation::PrimaryAction::title() const {
    switch (value) {
    case Case::startBreak: return "Start " + sessionKindTitle(kind.value_or(SessionKind::shortBreak));
    case Case::startFocus: return "Start Focus";
    case Case::pause: return "Pause";
    case Case::resume: return "Resume";
    }
    // Reached only by a value outside the four cases; without it the function could end without
    // returning a string.
    return "Start Focus";
}

FloatingTimerPresentation FloatingTimerPresentation::make(FocusAppController& controller, Date now, bool showsCompletion) {
    const auto& pendingBreak = controller.pendingBreakKind().get();
    const auto& effect = controller.completionEffect().get();
    // Tested before the active session, so a playing effect with a pending break wins. Once it
    // runs out, the same state falls through to the later cases.
    if (showsCompletion && pendingBreak && effect && isPlaying(*effect, now))
        return completion(controller, *pendingBreak, *effect);
    if (const auto& session = controller.activeSession().get()) return makeRunning(*session, controller);
    // A run between its focus and break without a session falls through to the idle case, whose
    // start retries the pending completion.
    const auto& run = controller.activeTimerPresetRun().get();
    // Comes before the pending break is looked at, so a run awaiting its focus hides one.
    if (run && run->phase == TimerPresetRunPhase::awaitingFocus) return presetFocusReady(controller, *run);
    if (!pendingBreak) {
        if (auto preset = controller.selectedTimerPreset()) return idlePreset(controller, *preset);
        return idle(controller);
    }
    // `pendingBreak` must hold a value here: the branch above returns in both of its paths when it
    // is empty.
    return breakReady(controller, *pendingBreak);
}

// Session kind picks the focus or break half; a run, when present, changes the eyebrow and the
// second button in both.
FloatingTimerPresentation FloatingTimerPresentation::makeRunning(const FocusSession& session, FocusAppController& controller) {
    const auto& settings = controller.settings().get();
    const auto& run = controller.activeTimerPresetRun().get();
    bool paused = session.status == SessionStatus::paused;
    double progress = controller.timerProgress().get();

    Presentation p;
    p.headline = clockText(controller);
    // `std::clamp` returns NaN unchanged, and a NaN would also make the presentation unequal to
    // itself under the defaulted `operator==`.
    p.progress = std::isnan(progress) ? 0 : std::clamp(progress, 0.0, 1.0);
    p.showsProgress = true;
    // An end computed from broken lengths is no end at all.
    if (auto end = session.expectedEndDate(); end && end->isFinite()) p.scheduledEndDate = end;
    p.primaryAction = paused ? PrimaryAction::resume() : PrimaryAction::pause();

    if (session.kind == SessionKind::focus) {
        p.mode = paused ? Mode::focusPaused() : Mode::focusRunning();
        p.project = projectWithID(controller.projects().get(), session.projectId);
        if (run)
            p.eyebrow = uppercased(run->presetName) + " · FOCUS " + std::to_string(run->currentRound) + " OF " +
                        std::to_string(run->roundCount);
        else
            p.eyebrow = "FOCUS · " + (p.project ? uppercased(p.project->name) : std::string("UNASSIGNED"));
        // A stated intention is shown even while paused; the pause then shows through the mode,
        // accent and main button.
        p.detail = session.focusIntention ? *session.focusIntention : paused ? "Paused" : "Focus in progress";
        p.accent = paused ? Accent::amber : Accent::moss;
        p.secondaryAction = run ? SecondaryAction::endPreset : SecondaryAction::cancelFocus;
        // The tree stored with the session wins, so a later change of the selected tree does not
        // alter a session that has its own.
        p.rewardSpecies = TreeSpecies::resolve(session.rewardTreeSpeciesID.value_or(settings.selectedTreeSpeciesID));
        p.focusMinutes = roundedMinutes(session.plannedDurationSeconds);
        return p;
    }

    // Every kind other than focus ends up here and is treated as a break.
    p.mode = paused ? Mode::breakPaused(session.kind) : Mode::breakRunning(session.kind);
    if (run)
        p.eyebrow = uppercased(run->presetName) + " · BREAK " + std::to_string(run->currentRound) + " OF " +
                    std::to_string(run->roundCount);
    else
        p.eyebrow = uppercased(sessionKindTitle(session.kind == SessionKind::longBreak ? SessionKind::longBreak
                                                                                       : SessionKind::shortBreak));
    p.detail = paused ? "Paused" : "Take a quiet moment";
    p.accent = paused ? Accent::amber : Accent::teal;
    p.secondaryAction = run ? SecondaryAction::skipBreak : SecondaryAction::endBreak;
    // Outside a run the break's own length, so the panel reads "of 5 min" for a five-minute break.
    p.focusMinutes = run ? run->breakMinutes : roundedMinutes(session.plannedDurationSeconds);
    return p;
}

// Only the case selects the call. Pause and resume share one toggle, so the controller is not told
// which of the two the button showed.
void performPrimaryTimerAction(const FloatingTimerPresentation::PrimaryAction& action, FocusAppController& controller) {
    using Case = FloatingTimerPresentation::PrimaryAction::Case;
    switch (action.value) {
    case Case::startFocus: controller.startFocus(); break;
    case Case::pause:
    case Case::resume: controller.togglePause(); break;
    case Case::startBreak: controller.startBreak(); break;
    }
}

// Cancelling a focus and ending a break outside a run are the same controller call. The
// presentation's second action is optional, so a caller must check that there is one first.
void performSecondaryTimerAction(FloatingTimerPresentation::SecondaryAction action, FocusAppController& controller) {
    using Action = FloatingTimerPresentation::SecondaryAction;
    switch (action) {
    case Action::cancelFocus:
    case Action::endBreak: controller.cancelSession(); break;
    case Action::skipBreak: controller.skipBreak(); break;
    case Action::endPreset: controller.endTimerPreset(); break;
    }
}

} // namespace orvane
