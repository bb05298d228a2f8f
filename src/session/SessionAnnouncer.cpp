/*
 * Turns changes of the active session into short texts for assistive technology. The observer
 * posts settle() to the run loop, which compares the session last told with the current one, looks
 * up in the history how the old one ended, and announces what sessionChangeAnnouncement() makes of
 * it. sayActiveSession() is a separate path that speaks the current state on request.
 */
#include "session/SessionAnnouncer.h"

#include "platform/ui/AccessibilityAnnouncements.h"
#include "session/FocusAppController.h"
#include "session/FocusClockText.h"
#include "session/SessionKindTitle.h"

#include <algorithm>
#include <cmath>

namespace orvane {

std::optional<std::string> sessionChangeAnnouncement(const std::optional<FocusSession>& before, const std::optional<FocusSession>& after,
                                                     std::optional<SessionStatus> ended) {
    // The same id means the same session, so only a pause or a resume is worth saying; other field
    // changes stay silent.
    if (before && after && before->id == after->id) {
        const std::string kind = sessionKindTitle(after->kind);
        if (before->status == SessionStatus::running && after->status == SessionStatus::paused) return kind + " paused";
        if (before->status == SessionStatus::paused && after->status == SessionStatus::running) return kind + " resumed";
        return std::nullopt;
    }
    std::string said;
    // A cancelled focus followed by a 300 s short break gives "Focus ended early. Short Break
    // started, 5 min". Without a known ending the old session goes unmentioned.
    if (before && ended == SessionStatus::cancelled) said = sessionKindTitle(before->kind) + " ended early";
    // What follows a completion (the next round of a routine) is told by the completion's own
    // words.
    if (after && ended != SessionStatus::completed) {
        long minutes = std::lround(after->plannedDurationSeconds / 60);
        said += (said.empty() ? "" : ". ") + sessionKindTitle(after->kind) + " started, " + std::to_string(minutes) + " min";
    }
    if (said.empty()) return std::nullopt;
    return said;
}

std::optional<std::string> activeSessionAnnouncement(const std::optional<FocusSession>& session, std::int64_t remainingWholeSeconds) {
    if (!session) return std::nullopt;
    std::string said = sessionKindTitle(session->kind);
    if (session->status == SessionStatus::paused) said += " paused";
    return said + ", " + FocusClockText::clockString(static_cast<double>(remainingWholeSeconds)) + " remaining";
}

// told_ starts as the current session, so one already active at construction is not announced as
// started.
SessionAnnouncer::SessionAnnouncer(const FocusAppController& controller, platform::RunLoop& loop, Announce announce)
    : controller_(controller),
      loop_(loop),
      announce_(announce ? std::move(announce) : Announce(platform::ui::announceForAccessibility)),
      told_(controller.activeSession().get()) {
    // The posted task can outlive the announcer; it then finds the pointer expired and does not
    // touch `this`.
    std::weak_ptr<bool> alive = alive_;
    observation_ = controller_.activeSession().observe([this, alive](const std::optional<FocusSession>&) {
        // Several changes before the task runs share one settle(), which sees only the final
        // state.
        if (settling_) return;
        settling_ = true;
        loop_.post([this, alive] {
            if (alive.lock()) settle();
        });
    });
}

SessionAnnouncer::~SessionAnnouncer() = default;

void SessionAnnouncer::sayActiveSession() {
    if (auto said = activeSessionAnnouncement(controller_.activeSession().get(), controller_.clock().remainingWholeSeconds.get())) announce_(*said);
}

void SessionAnnouncer::settle() {
    // Cleared first, so a change made while announcing posts a new settle().
    settling_ = false;
    const std::optional<FocusSession>& now = controller_.activeSession().get();
    std::optional<SessionStatus> ended;
    // Only a session that was replaced or removed has an ending to look up; if the history lacks
    // it, ended stays empty.
    if (told_ && (!now || now->id != told_->id)) {
        const auto& history = controller_.sessionHistory().get();
        // Newest first: the session that just ended is found at once.
        auto record = std::find_if(history.begin(), history.end(), [&](const FocusSession& s) { return s.id == told_->id; });
        if (record != history.end()) ended = record->status;
    }
    auto said = sessionChangeAnnouncement(told_, now, ended);
    // Updated only after the texts are compared, yet before speaking, so the next settle() starts
    // from this session.
    told_ = now;
    if (said) announce_(*said);
}

} // namespace orvane
