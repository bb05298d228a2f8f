#pragma once

// The weekly reminders to focus: one repeating notification per chosen weekday, delivered by the
// desktop whether the program runs or not. Every update starts from a clean slate by removing all
// seven reminders, so a weekday taken out of the settings loses its reminder.

#include "platform/notify/UserNotificationCenter.h"
#include "session/FocusReminderScheduling.h"

#include <cstdint>
#include <memory>
#include <string>

namespace orvane {

class SystemFocusReminderScheduler final : public FocusReminderScheduling {
public:
    static constexpr const char* identifierPrefix = "kestrune.reminder.";
    static constexpr const char* title = "Ready to focus?";
    static constexpr const char* body = "Make your focus visible with a calm session.";

    // "kestrune.reminder." and the weekday (1 Sunday … 7 Saturday).
    static std::string identifier(std::int64_t weekday);

    explicit SystemFocusReminderScheduler(std::shared_ptr<platform::notify::UserNotificationCenter> center);

    void update(const FocusReminderSettings& settings, bool requestAuthorization) override;

private:
    std::shared_ptr<platform::notify::UserNotificationCenter> center_;
    // Raised by every update. A permission answer schedules only while it still belongs to the
    // latest update, so switching reminders off always wins over an answer still on its way.
    std::shared_ptr<std::uint64_t> generation_ = std::make_shared<std::uint64_t>(0);
};

} // namespace orvane
