#pragma once

// The card that shows the task a session was about, in the running session, at its completion
// or in the history.

#include "model/session/FocusSession.h"
#include "platform/foundation/UUID.h"
#include "platform/ui/View.h"
#include "tasks/ExternalTaskReference.h"

#include <functional>
#include <vector>

namespace orvane {

class TaskSyncCoordinator;

struct SessionTaskCard {
    enum class Context { running, completion, history };
    enum class Tone { onLight, onDark };

    TaskSyncCoordinator* sync = nullptr;
    UUID sessionID;
    Context context = Context::history;
    Tone tone = Tone::onLight;
    std::function<void(const ExternalTaskReference&)> onSelectTask;
    std::vector<FocusSession> history;

    platform::ui::View body() const;
};

} // namespace orvane
