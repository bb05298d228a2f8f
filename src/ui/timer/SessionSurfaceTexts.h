#pragma once

// Words and small rules that the session panel and the dashboard's focus pages share: the end
// time of the status lines, the name of the session sound, the titles of the buttons, the latest
// planted tree and the growth images of a species.

#include "model/session/FocusSession.h"
#include "model/sound/FocusSoundSettings.h"
#include "model/species/TreeSpecies.h"
#include "model/world/WorldObject.h"
#include "platform/foundation/Date.h"
#include "platform/ui/View.h"
#include "session/FloatingTimerPresentation.h"
#include "ui/tasks/SessionTaskCard.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvane {

class FocusAppController;

// "2:30 PM" (plain space), in the time zone the computer is in when it is called.
std::string sessionEndTimeFormatter(Date date);

// "Spotify", "YouTube", or the noise's name ("Forest", "White noise", …); none while the session
// sound is off.
std::optional<std::string> focusSoundTitle(const FocusSoundSettings& sound);

// "End session…", "End break", "Skip break", "End routine…" and what assistive technology reads
// for them ("Cancel Session", "End Break", "Skip Break", "End Preset").
std::string secondaryActionTitle(FloatingTimerPresentation::SecondaryAction action);
std::string secondaryActionAccessibilityLabel(FloatingTimerPresentation::SecondaryAction action);

// The between-sessions button titles: "Start 5 min break", "Start 15 min long break",
// "Start 25 min focus" (a preset's round), "Start focus", "Pause", "Resume".
std::string startButtonTitle(const FloatingTimerPresentation::PrimaryAction& action, FocusAppController& controller);

// The completed focus session that ended last (a session without an end counts from its start);
// among equal times the first in the list. None without a completed focus.
std::optional<FocusSession> latestCompletedFocusSession(const std::vector<FocusSession>& sessions);

// The 1-based place of `object` in its chapter of the forest (objects of its world only, in
// planting order); 1 when it is not among `objects`.
std::int64_t chapterPosition(const WorldObject& object, const std::vector<WorldObject>& objects);

// The task card of a session on a timer surface; choosing a task from it sets the next focus's task.
platform::ui::View sessionTaskCard(FocusAppController& controller, const UUID& sessionID, SessionTaskCard::Context context,
                                   SessionTaskCard::Tone tone, std::vector<FocusSession> history = {});

// The species image of a stage of growth, falling back to the species' own image.
std::string sproutImagePath(const TreeSpecies& species);
std::string saplingImagePath(const TreeSpecies& species);
std::string matureImagePath(const TreeSpecies& species);

} // namespace orvane
