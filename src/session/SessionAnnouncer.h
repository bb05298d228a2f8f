#pragma once

// Says the active session's starts, pauses, resumes and early ends to a screen reader, once each,
// whichever surface or key caused them: the popover's buttons, Quick Focus, the menu's keys from
// any window, a question's answer, sleep and wake. It follows the controller's published session
// and speaks once the change has settled (on the next turn of the loop), so a change that a failed
// save rolls back says nothing. A completion is said by the completion's feedback, not here.

#include "model/session/FocusSession.h"
#include "platform/observe/Subscription.h"
#include "platform/runloop/RunLoop.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace orvane {

class FocusAppController;

// What to say of the change from `before` to `after` (the sessions last told and now), or nothing.
// `ended` is how the history recorded `before` when it is no longer the active session (none when
// it holds no record of it).
std::optional<std::string> sessionChangeAnnouncement(const std::optional<FocusSession>& before, const std::optional<FocusSession>& after,
                                                     std::optional<SessionStatus> ended);

// Where the active session stands, for a surface that opens on it ("Focus, 24:58 remaining",
// "Short Break paused, 4:00 remaining"), with the whole seconds left; nothing without a session.
std::optional<std::string> activeSessionAnnouncement(const std::optional<FocusSession>& session, std::int64_t remainingWholeSeconds);

class SessionAnnouncer {
public:
    using Announce = std::function<void(const std::string&)>;
    // A null `announce` tells the desktop's screen readers (announceForAccessibility).
    SessionAnnouncer(const FocusAppController& controller, platform::RunLoop& loop, Announce announce = nullptr);
    ~SessionAnnouncer();
    SessionAnnouncer(const SessionAnnouncer&) = delete;
    SessionAnnouncer& operator=(const SessionAnnouncer&) = delete;

    // Says where the active session stands now, if one is active: for a surface that opens on the
    // session as it takes the keyboard, whose focused control says only itself ("Pause").
    void sayActiveSession();

private:
    void settle();

    const FocusAppController& controller_;
    platform::RunLoop& loop_;
    Announce announce_;
    std::optional<FocusSession> told_;
    bool settling_ = false;
    platform::Subscription observation_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace orvane
