#pragma once

#include "diagnostics/DiagnosticCategory.h"
#include "platform/foundation/SystemLog.h"

#include <array>
#include <optional>
#include <string_view>

namespace orvane {

// A notable moment of the running program that the recorder may keep.
enum class DiagnosticEvent {
    appLaunched,
    appTerminating,
    systemSleep,
    systemWake,
    recoveredFromHang,
    sessionStarted,
    sessionRestored,
    sessionPaused,
    sessionResumed,
    sessionCancelled,
    sessionCompleted,
    storeOpened,
    storeOpenFailed,
    storeReadFailed,
    storeWriteFailed,
    placementMigrationFailed,
    quickFocusRequested,
    dashboardRequested,
    spaceChanged,
    fontMissing,
    fontRegistrationFailed,
    recordingEnabled,
    exportCreated,
    exportFailed,
};

inline constexpr std::size_t diagnosticEventCount = 24;
extern const std::array<DiagnosticEvent, diagnosticEventCount> allDiagnosticEvents;

std::string_view toString(DiagnosticEvent event);
// Exact, case-sensitive match of the name.
std::optional<DiagnosticEvent> diagnosticEventFromString(std::string_view text);

DiagnosticCategory categoryOf(DiagnosticEvent event);
// Error for the failures and the hang recovery, info for everything else.
platform::LogLevel logLevelOf(DiagnosticEvent event);

} // namespace orvane
