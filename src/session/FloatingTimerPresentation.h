#pragma once

// What the timer is doing at a moment, as every timer surface shows it: the popover, the quick
// focus panel, the dashboard's focus page and sidebar card, and the companion. One builder derives
// it from the controller's state and changes nothing; the surfaces redraw from it whenever the
// controller publishes, and map its actions onto the controller in one fixed way
// (`performPrimaryTimerAction`, `performSecondaryTimerAction`).
//
// The headline of an active session carries the clock text and the progress moves in sixtieths,
// so the presentation of a running session changes every second.

#include "model/projects/FocusProject.h"
#include "model/session/FocusSession.h"
#include "model/session/SessionKind.h"
#include "model/species/TreeSpecies.h"
#include "platform/foundation/Date.h"

#include <cstdint>
#include <optional>
#include <string>

namespace orvane {

class FocusAppController;

struct FloatingTimerPresentation {
    // Which of the timer's situations is shown; the three break cases carry the break's kind.
    struct Mode {
        enum class Case { breakRunning, breakPaused, breakReady, idle, focusRunning, focusPaused, focusCompleted, presetFocusReady };
        Case value = Case::idle;
        std::optional<SessionKind> kind;
        bool operator==(const Mode&) const = default;

        static Mode breakRunning(SessionKind kind) { return {Case::breakRunning, kind}; }
        static Mode breakPaused(SessionKind kind) { return {Case::breakPaused, kind}; }
        static Mode breakReady(SessionKind kind) { return {Case::breakReady, kind}; }
        static Mode idle() { return {Case::idle, std::nullopt}; }
        static Mode focusRunning() { return {Case::focusRunning, std::nullopt}; }
        static Mode focusPaused() { return {Case::focusPaused, std::nullopt}; }
        static Mode focusCompleted() { return {Case::focusCompleted, std::nullopt}; }
        static Mode presetFocusReady() { return {Case::presetFocusReady, std::nullopt}; }
    };

    // What the planting hero shows: the tree about to be planted, the tree just planted, the
    // break that is ready, or nothing.
    struct HeroState {
        enum class Case { planting, completedTree, breakReady, none };
        Case value = Case::none;
        std::optional<TreeSpecies> species;
        std::optional<SessionKind> kind;
        bool operator==(const HeroState&) const = default;

        static HeroState planting(TreeSpecies species) { return {Case::planting, std::move(species), std::nullopt}; }
        static HeroState completedTree(TreeSpecies species) { return {Case::completedTree, std::move(species), std::nullopt}; }
        static HeroState breakReady(SessionKind kind) { return {Case::breakReady, std::nullopt, kind}; }
        static HeroState none() { return {}; }
    };

    // The main button. `startBreak` carries the kind it names; the start itself starts whatever
    // break is pending.
    struct PrimaryAction {
        enum class Case { startBreak, startFocus, pause, resume };
        Case value = Case::startFocus;
        std::optional<SessionKind> kind;
        bool operator==(const PrimaryAction&) const = default;

        static PrimaryAction startBreak(SessionKind kind) { return {Case::startBreak, kind}; }
        static PrimaryAction startFocus() { return {Case::startFocus, std::nullopt}; }
        static PrimaryAction pause() { return {Case::pause, std::nullopt}; }
        static PrimaryAction resume() { return {Case::resume, std::nullopt}; }

        // "Start Short Break", "Start Focus", "Pause", "Resume".
        std::string title() const;
    };

    enum class SecondaryAction { cancelFocus, endBreak, skipBreak, endPreset };
    // The surface's tint; its colours belong to the design system.
    enum class Accent { moss, teal, amber, gold };

    Mode mode;
    std::string eyebrow;
    std::string headline;
    std::string detail;
    double progress = 0;                    // 0…1: done of the active session, 1 for a completion
    bool showsProgress = false;             // only while a session is active
    Accent accent = Accent::moss;
    PrimaryAction primaryAction;
    std::optional<SecondaryAction> secondaryAction;
    std::optional<FocusProject> project;
    std::optional<Date> scheduledEndDate;   // only while a session runs
    std::optional<TreeSpecies> rewardSpecies;
    std::int64_t focusMinutes = 0;
    bool showsConfiguration = false;        // the two idle cases offer the start configuration
    HeroState heroState;

    bool operator==(const FloatingTimerPresentation&) const = default;

    // The presentation at `now`. Only a caller that asks for it (`showsCompletion`) sees the short
    // completion moment while the planting effect plays; everyone else sees the break it leads to.
    static FloatingTimerPresentation make(FocusAppController& controller, Date now, bool showsCompletion);
    // The active-session part of `make`.
    static FloatingTimerPresentation makeRunning(const FocusSession& session, FocusAppController& controller);
};

// The operations behind the buttons, the same on every surface.
void performPrimaryTimerAction(const FloatingTimerPresentation::PrimaryAction& action, FocusAppController& controller);
// Runs the action itself: a surface that asks for confirmation (ending a focus early, ending a
// preset) calls this once the user has confirmed.
void performSecondaryTimerAction(FloatingTimerPresentation::SecondaryAction action, FocusAppController& controller);

} // namespace orvane
