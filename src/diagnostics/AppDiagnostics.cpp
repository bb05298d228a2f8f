/*
 * Keeps recent events in memory behind one mutex that guards the enabled flag and the entry list.
 * Recording checks the flag, stamps the event with whole seconds, derives its category, trims the
 * list and then mirrors the event to the log.
 */
#include "diagnostics/AppDiagnostics.h"

#include "platform/foundation/SystemLog.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/runloop/Clock.h"

#include <cmath>
#include <limits>

namespace orvane {

AppDiagnostics::AppDiagnostics(platform::UserDefaults* defaults, bool writesSystemLog, const platform::Clock* clock,
                               platform::SystemLog* log)
    : defaults_(defaults),
      writesSystemLog_(writesSystemLog),
      clock_(clock ? *clock : platform::SystemClock::shared()),
      log_(log),
      launchUptime_(clock_.monotonic()) {
    // A choice that was never stored counts as off.
    enabled_ = defaults_ ? defaults_->boolValue(enabledKey).value_or(false) : false;
}

AppDiagnostics& AppDiagnostics::shared() {
    static AppDiagnostics recorder(&platform::UserDefaults::standard(), true);
    return recorder;
}

void AppDiagnostics::record(DiagnosticEvent event) {
    std::lock_guard guard(lock_);
    if (!enabled_) return;
    double offset = clock_.monotonic() - launchUptime_;
    // The negated test also catches NaN, which `offset < 0` would let through.
    if (!(offset >= 0)) offset = 0;
    // A process never runs for 2^63 seconds, but the clock is outside our control.
    constexpr double limit = 9.0e18;
    // Capped before the cast, because converting a double outside the integer's range is
    // undefined; 12.9 becomes 12.
    auto seconds = static_cast<std::int64_t>(std::trunc(std::fmin(offset, limit)));
    entries_.push_back(DiagnosticEntry{seconds, categoryOf(event), event});
    if (entries_.size() > maximumEntries)
        entries_.erase(entries_.begin(), entries_.begin() + static_cast<std::ptrdiff_t>(entries_.size() - maximumEntries));
    if (writesSystemLog_) {
        // The lock is still held here, so the log must not call back into this recorder.
        auto& log = log_ ? *log_ : platform::SystemLog::shared();
        log.log(logLevelOf(event), logSubsystem, std::string(toString(categoryOf(event))),
                std::string(toString(event)));
    }
}

void AppDiagnostics::setEnabled(bool enabled) {
    {
        std::lock_guard guard(lock_);
        enabled_ = enabled;
        if (defaults_) defaults_->set(enabledKey, enabled);
        // Clearing under the same lock as the flag means no concurrent recording can leave an
        // entry behind.
        if (!enabled) {
            entries_.clear();
            return;
        }
    }
    // Outside the lock, which is not re-entrant: every recording starts with this entry.
    record(DiagnosticEvent::recordingEnabled);
}

bool AppDiagnostics::isEnabled() const {
    std::lock_guard guard(lock_);
    return enabled_;
}

std::vector<DiagnosticEntry> AppDiagnostics::entries() const {
    std::lock_guard guard(lock_);
    return entries_;
}

} // namespace orvane
