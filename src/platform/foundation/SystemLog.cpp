#include "platform/foundation/SystemLog.h"

#include <atomic>
#include <syslog.h>

namespace orvane::platform {

namespace {
// Logging happens on every thread while tests swap the log.
std::atomic<SystemLog*> sharedOverride{nullptr};
} // namespace

SystemLog& SystemLog::shared() {
    static SyslogSystemLog syslogLog;
    SystemLog* replaced = sharedOverride.load();
    return replaced ? *replaced : syslogLog;
}

SystemLog* SystemLog::setSharedForTesting(SystemLog* log) { return sharedOverride.exchange(log); }

void SyslogSystemLog::log(LogLevel level, const std::string& subsystem, const std::string& category,
                          const std::string& message) {
    // The identity carries the subsystem; the category leads the message so it can be filtered.
    ::syslog(LOG_USER | (level == LogLevel::error ? LOG_ERR : LOG_INFO), "%s[%s] %s", subsystem.c_str(),
             category.c_str(), message.c_str());
}

void CapturingSystemLog::log(LogLevel level, const std::string& subsystem, const std::string& category,
                             const std::string& message) {
    std::lock_guard lock(mutex_);
    entries_.push_back(Entry{level, subsystem, category, message});
}

std::vector<CapturingSystemLog::Entry> CapturingSystemLog::entries() const {
    std::lock_guard lock(mutex_);
    return entries_;
}

void CapturingSystemLog::clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
}

} // namespace orvane::platform
