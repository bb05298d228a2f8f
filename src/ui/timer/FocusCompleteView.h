#pragma once

// The dashboard's page between sessions: after a completed focus, while a break is ready and
// while a timer preset's next round waits. One card: the tree the latest focus planted, what was
// done and what comes next, that session's task, and the buttons of the next step. It keeps only
// the end-preset confirmation flag.

#include "platform/foundation/UUID.h"
#include "platform/ui/Context.h"
#include "platform/ui/View.h"
#include "session/FloatingTimerPresentation.h"

#include <functional>
#include <optional>
#include <string>

namespace orvane {

class FocusAppController;
struct WorldObject;

struct FocusCompleteView {
    FocusAppController& controller;
    // Shows the given world object in the chapter overview.
    std::function<void(const UUID&)> onShowReward;

    platform::ui::View body(platform::ui::Context& context) const;

    // "Focus 3 of 4 ready", "Oak planted" or "Focus complete".
    std::string headline(const FloatingTimerPresentation& presentation, const WorldObject* reward) const;
    // "25 min for Work · tree 3 of 500 in Tannewyk"; none without a completed focus.
    std::optional<std::string> detailLine(const WorldObject* reward) const;
    // "Focus complete" or "Round 2 of 4 done".
    std::string roundSummary() const;
    // "Next: short break", "Next: focus" or empty.
    static std::string nextStep(const FloatingTimerPresentation& presentation);
};

} // namespace orvane
