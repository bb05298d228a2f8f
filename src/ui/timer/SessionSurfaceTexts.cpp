/*
 * Turns session, sound, species and world data into the words, positions and image paths that
 * several timer surfaces show. Nearly all of it is stateless: results depend on the arguments, on
 * the controller's current settings and preset run, or, for the end time, on the current calendar.
 * Missing data leads to a fallback or an empty optional. The task card is the exception, since its
 * closure writes the chosen task into the controller's start configuration.
 */
#include "ui/timer/SessionSurfaceTexts.h"

#include "platform/foundation/Calendar.h"
#include "platform/foundation/DateFormatter.h"
#include "session/FocusAppController.h"
#include "session/TimerStartConfiguration.h"
#include "world/layout/ForestLayoutCatalog.h"

#include <algorithm>

namespace orvane {

std::string sessionEndTimeFormatter(Date date) { return platform::formatShortTime(date, platform::Calendar::current()); }

std::optional<std::string> focusSoundTitle(const FocusSoundSettings& sound) {
    if (!sound.isEnabled) return std::nullopt;
    // Named services return at once, while noise leaves this switch so that the second one can
    // name its kind. A disabled sound has already returned, whatever its source.
    switch (sound.source) {
    case FocusSoundSource::spotify: return "Spotify";
    case FocusSoundSource::youtube: return "YouTube";
    case FocusSoundSource::noise: break;
    }
    switch (sound.noiseKind) {
    case FocusSoundKind::forest: return "Forest";
    case FocusSoundKind::white: return "White noise";
    case FocusSoundKind::pink: return "Pink noise";
    case FocusSoundKind::brown: return "Brown noise";
    }
    return "Forest";
}

std::string secondaryActionTitle(FloatingTimerPresentation::SecondaryAction action) {
    using Action = FloatingTimerPresentation::SecondaryAction;
    switch (action) {
    case Action::cancelFocus: return "End session\u2026";
    case Action::endBreak: return "End break";
    case Action::skipBreak: return "Skip break";
    case Action::endPreset: return "End routine\u2026";
    }
    return {};
}

std::string secondaryActionAccessibilityLabel(FloatingTimerPresentation::SecondaryAction action) {
    using Action = FloatingTimerPresentation::SecondaryAction;
    switch (action) {
    case Action::cancelFocus: return "Cancel Session";
    case Action::endBreak: return "End Break";
    case Action::skipBreak: return "Skip Break";
    case Action::endPreset: return "End Preset";
    }
    return {};
}

std::string startButtonTitle(const FloatingTimerPresentation::PrimaryAction& action, FocusAppController& controller) {
    using Case = FloatingTimerPresentation::PrimaryAction::Case;
    // Break lengths come from the settings at the moment of the call, so a changed setting shows
    // the next time the title is built. A running preset supplies its own focus minutes instead:
    // with focusMinutes 25 the title is "Start 25 min focus".
    const auto& settings = controller.settings().get();
    switch (action.value) {
    case Case::startBreak:
        if (action.kind == SessionKind::longBreak) return "Start " + std::to_string(settings.longBreakMinutes) + " min long break";
        return "Start " + std::to_string(settings.shortBreakMinutes) + " min break";
    case Case::startFocus:
        if (const auto& run = controller.activeTimerPresetRun().get()) return "Start " + std::to_string(run->focusMinutes) + " min focus";
        return "Start focus";
    case Case::pause: return "Pause";
    case Case::resume: return "Resume";
    }
    return {};
}

std::optional<FocusSession> latestCompletedFocusSession(const std::vector<FocusSession>& sessions) {
    // Points into the caller's vector during the scan only; the result is a copy, so it stays
    // valid when the history changes.
    const FocusSession* latest = nullptr;
    auto sortDate = [](const FocusSession& s) { return s.endedAt.value_or(s.startedAt); };
    for (const auto& s : sessions) {
        if (s.kind != SessionKind::focus || s.status != SessionStatus::completed) continue;
        // Only a strictly later time replaces: among equal times the earlier entry stays.
        if (!latest || sortDate(s) > sortDate(*latest)) latest = &s;
    }
    if (!latest) return std::nullopt;
    return *latest;
}

std::int64_t chapterPosition(const WorldObject& object, const std::vector<WorldObject>& objects) {
    std::vector<WorldObject> sameWorld;
    for (const auto& o : objects)
        if (o.worldID == object.worldID) sameWorld.push_back(o);
    // The copy is sorted, so the caller's order is untouched and need not be planting order.
    auto sorted = ForestLayoutCatalog::sortedObjects(std::move(sameWorld));
    auto found = std::find_if(sorted.begin(), sorted.end(), [&](const WorldObject& o) { return o.id == object.id; });
    if (found == sorted.end()) return 1;
    std::int64_t j = (found - sorted.begin()) + 1;
    // j counts from 1 across the whole world, while forestIndex takes the zero-based j - 1.
    // Subtracting the elements before that chapter restarts the count: j = 15 with a start count
    // of 12 gives 3.
    return j - ForestLayoutCatalog::startElementCount(ForestLayoutCatalog::forestIndex(j - 1));
}

platform::ui::View sessionTaskCard(FocusAppController& controller, const UUID& sessionID, SessionTaskCard::Context context,
                                   SessionTaskCard::Tone tone, std::vector<FocusSession> history) {
    // The card and its closure keep pointers obtained from the controller, so the controller must
    // outlive the view.
    auto* configuration = &controller.timerStartConfiguration();
    return SessionTaskCard{
        .sync = &controller.taskSync(),
        .sessionID = sessionID,
        .context = context,
        .tone = tone,
        .onSelectTask = [configuration](const ExternalTaskReference& task) { configuration->selectTask(task); },
        .history = std::move(history),
    };
}

std::string sproutImagePath(const TreeSpecies& species) { return species.sproutAssetPath.value_or(species.assetPath); }
std::string saplingImagePath(const TreeSpecies& species) { return species.saplingAssetPath.value_or(species.assetPath); }
std::string matureImagePath(const TreeSpecies& species) { return species.matureAssetPath.value_or(species.assetPath); }

} // namespace orvane
