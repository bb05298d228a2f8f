#pragma once

// The systemd unit files of a weekly reminder, and reading a request back from its timer.

#include "platform/notify/NotificationRequest.h"

#include <optional>
#include <string>
#include <vector>

namespace orvane::platform::notify::units {

// "<identifier>.timer" with an OnCalendar line for the weekday, hour and minute (local time).
std::string timerUnit(const NotificationRequest& request);
// "<identifier>.service": a one-shot that runs `notifyCommand`.
std::string serviceUnit(const NotificationRequest& request, const std::string& applicationName);
// The argv (gdbus first) that posts the request's notification on the session bus.
std::vector<std::string> notifyCommand(const NotificationRequest& request, const std::string& applicationName);
// The request a timer unit of ours was written for; none for any other file.
std::optional<NotificationRequest> requestFromTimer(const std::string& timerText);

// `text` as a GVariant text-format string literal (what gdbus call parses).
std::string gvariantString(const std::string& text);
// `argv` as an ExecStart= value: every word double-quoted with C escapes, "%" and "$" doubled.
std::string execStartLine(const std::vector<std::string>& argv);

} // namespace orvane::platform::notify::units
