#pragma once

// The opt-in, in-memory event recorder. While the user has local recording off it keeps nothing;
// while on it keeps the newest 200 events and mirrors each to the system log. Nothing is written
// to disk: the only way out is the diagnostics report the user exports. Safe to call from any
// thread.

#include "diagnostics/DiagnosticEntry.h"
#include "diagnostics/DiagnosticEvent.h"

#include <cstddef>
#include <mutex>
#include <vector>

namespace orvane::platform {
class Clock;
class SystemLog;
class UserDefaults;
} // namespace orvane::platform

namespace orvane {

struct BundleVersionInfo;
struct DiagnosticReport;
class DisplayInventory;

class AppDiagnostics {
public:
    static constexpr std::size_t maximumEntries = 200;
    static constexpr const char* enabledKey = "localDiagnosticsEnabled";
    static constexpr const char* logSubsystem = "ixta.Kestrune";

    // Without defaults the enabled flag lives only in memory and starts off. Seconds since launch
    // count on `clock`'s monotonic time, which stops while the machine sleeps, from this moment.
    // `log` is where events are mirrored when `writesSystemLog` is set (the shared log when null).
    AppDiagnostics(platform::UserDefaults* defaults, bool writesSystemLog,
                   const platform::Clock* clock = nullptr, platform::SystemLog* log = nullptr);
    AppDiagnostics(const AppDiagnostics&) = delete;
    AppDiagnostics& operator=(const AppDiagnostics&) = delete;

    // The process-wide recorder over the standard user defaults, mirroring to the system log;
    // made on first use.
    static AppDiagnostics& shared();

    // Keeps one entry when recording is on; never fails.
    void record(DiagnosticEvent event);
    // Stores the choice. Switching on records `recordingEnabled` (again, when already on); switching
    // off forgets every entry.
    void setEnabled(bool enabled);
    bool isEnabled() const;
    // Oldest first.
    std::vector<DiagnosticEntry> entries() const;

    // The facts of this machine and program, with a snapshot of the entries.
    DiagnosticReport makeReport(const BundleVersionInfo& bundle, const DisplayInventory& displays) const;

private:
    platform::UserDefaults* defaults_;
    bool writesSystemLog_;
    const platform::Clock& clock_;
    platform::SystemLog* log_;
    double launchUptime_;

    mutable std::mutex lock_;
    bool enabled_ = false;
    std::vector<DiagnosticEntry> entries_;
};

} // namespace orvane
