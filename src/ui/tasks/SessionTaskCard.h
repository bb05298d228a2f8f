#pragma once

// The task a session was about, followed live: while the focus runs, when it has ended, and in
// the history. The user ticks the task off or reopens it, answers "Did you finish …?" once the
// focus is over, takes the next open task of the same list for the next focus, and retries a
// change the task lists did not take. A session without a task shows nothing.
//
// The card keeps nothing of its own: what it shows comes from the coordinator as it is now, and
// every change goes through the coordinator. Each time the card appears, and whenever its task
// changes, the task is read afresh once.

#include "model/session/FocusSession.h"
#include "model/tasks/ExternalTask.h"
#include "model/tasks/ExternalTaskReference.h"
#include "platform/foundation/UUID.h"
#include "platform/ui/Color.h"
#include "platform/ui/Context.h"
#include "platform/ui/View.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orvane {

class TaskSyncCoordinator;

struct SessionTaskCard {
    // Where the card sits: the views of a running focus, the views after a focus ended, or the
    // history (and the today page while a focus runs).
    enum class Context { running, completion, history };
    // Light surfaces take the palette; the dark surface of a running focus takes cream.
    enum class Tone { onLight, onDark };

    // The linked task as the card shows it.
    struct Status {
        enum class Kind {
            open,           // known and not completed
            completed,      // known and completed
            disconnected,   // the integration is not connected, or access was refused
            listHidden,     // its list is no longer shown at the timer
            missing,        // not in the cache: deleted, or never loaded
        };
        Kind kind = Kind::missing;
        std::optional<ExternalTask> task;   // with open and completed
        bool operator==(const Status&) const = default;
    };

    TaskSyncCoordinator* sync = nullptr;
    UUID sessionID;
    Context context = Context::history;
    Tone tone = Tone::onLight;
    // Chooses the task of the next focus; without it the card offers no next task.
    std::function<void(const ExternalTaskReference&)> onSelectTask{};
    // The sessions the end-of-focus summary counts; empty where no summary shows.
    std::vector<FocusSession> history{};

    platform::ui::View body(platform::ui::Context& context) const;

    // The first that applies: not connected or access refused, list not shown, cached, missing.
    static Status status(const TaskSyncCoordinator& sync, const ExternalTaskReference& task);
    // Under the question: the list title, the due text, and the completed focus sessions on this
    // task (any occurrence of it) with their minutes, joined by " · ".
    std::string summary(const ExternalTaskReference& task) const;

private:
    // The colours of one tone.
    struct Colors {
        platform::ui::Color primary;
        platform::ui::Color muted;
        platform::ui::Color eyebrow;
        platform::ui::Color cardFill;
        platform::ui::Color cardOutline;
        platform::ui::Color overdue;
        platform::ui::Color buttonFill;
        platform::ui::Color buttonOutline;
    };
    Colors colors() const;

    platform::ui::View taskRow(const ExternalTaskReference& task, const Status& status, const Colors& colors) const;
    platform::ui::View statusLine(const ExternalTaskReference& task, const Status& status, const Colors& colors) const;
    platform::ui::View question(const ExternalTaskReference& task, const Colors& colors) const;
    std::optional<platform::ui::View> hint(const Status& status, const Colors& colors) const;
    platform::ui::View pendingLine(const ExternalTaskReference& task, const Colors& colors) const;
    std::optional<platform::ui::View> nextTaskOffer(const ExternalTaskReference& task, const Status& status, const Colors& colors) const;
    // Records the answer to the question for this session.
    void answer() const;
};

} // namespace orvane
