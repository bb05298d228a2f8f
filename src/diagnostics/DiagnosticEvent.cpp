/*
 * Holds the fixed tables that give every diagnostic event its name, category and log level. The
 * recorder uses all three when it stores and mirrors an event, and the JSON reader goes the other
 * way, from name to value. Reverse lookups walk a list of values and compare each one's
 * `toString`, so each name is spelled once. A new event therefore needs its enumerator, the count,
 * the list, a name and a category, plus a level when it is an error.
 */
#include "diagnostics/DiagnosticEvent.h"

namespace orvane {

std::string_view toString(DiagnosticCategory category) {
    // There is no default case, so compilers that check enum switches can warn when a new category
    // has no name.
    switch (category) {
    case DiagnosticCategory::lifecycle: return "lifecycle";
    case DiagnosticCategory::session: return "session";
    case DiagnosticCategory::persistence: return "persistence";
    case DiagnosticCategory::windowing: return "windowing";
    case DiagnosticCategory::resources: return "resources";
    case DiagnosticCategory::diagnostics: return "diagnostics";
    }
    // Reached only by a value that is not one of the enumerators, such as one cast from an
    // integer.
    return "lifecycle";
}

// A category left out of `allDiagnosticCategories` would be written by name but never found again
// here.
std::optional<DiagnosticCategory> diagnosticCategoryFromString(std::string_view text) {
    for (auto category : allDiagnosticCategories)
        if (toString(category) == text) return category;
    return std::nullopt;
}

// The name lookup sees only what is listed here. One entry too many does not compile, but one too
// few does: the unfilled place silently becomes the zero value, `appLaunched`, and the omitted
// event can no longer be read back.
const std::array<DiagnosticEvent, diagnosticEventCount> allDiagnosticEvents{
    DiagnosticEvent::appLaunched,
    DiagnosticEvent::appTerminating,
    DiagnosticEvent::systemSleep,
    DiagnosticEvent::systemWake,
    DiagnosticEvent::recoveredFromHang,
    DiagnosticEvent::sessionStarted,
    DiagnosticEvent::sessionRestored,
    DiagnosticEvent::sessionPaused,
    DiagnosticEvent::sessionResumed,
    DiagnosticEvent::sessionCancelled,
    DiagnosticEvent::sessionCompleted,
    DiagnosticEvent::storeOpened,
    DiagnosticEvent::storeOpenFailed,
    DiagnosticEvent::storeReadFailed,
    DiagnosticEvent::storeWriteFailed,
    DiagnosticEvent::placementMigrationFailed,
    DiagnosticEvent::quickFocusRequested,
    DiagnosticEvent::dashboardRequested,
    DiagnosticEvent::spaceChanged,
    DiagnosticEvent::fontMissing,
    DiagnosticEvent::fontRegistrationFailed,
    DiagnosticEvent::recordingEnabled,
    DiagnosticEvent::exportCreated,
    DiagnosticEvent::exportFailed,
};

// These names go into exported entries as well as the system log, so renaming one makes reports
// that hold the old name fail to read.
std::string_view toString(DiagnosticEvent event) {
    switch (event) {
    case DiagnosticEvent::appLaunched: return "appLaunched";
    case DiagnosticEvent::appTerminating: return "appTerminating";
    case DiagnosticEvent::systemSleep: return "systemSleep";
    case DiagnosticEvent::systemWake: return "systemWake";
    case DiagnosticEvent::recoveredFromHang: return "recoveredFromHang";
    case DiagnosticEvent::sessionStarted: return "sessionStarted";
    case DiagnosticEvent::sessionRestored: return "sessionRestored";
    case DiagnosticEvent::sessionPaused: return "sessionPaused";
    case DiagnosticEvent::sessionResumed: return "sessionResumed";
    case DiagnosticEvent::sessionCancelled: return "sessionCancelled";
    case DiagnosticEvent::sessionCompleted: return "sessionCompleted";
    case DiagnosticEvent::storeOpened: return "storeOpened";
    case DiagnosticEvent::storeOpenFailed: return "storeOpenFailed";
    case DiagnosticEvent::storeReadFailed: return "storeReadFailed";
    case DiagnosticEvent::storeWriteFailed: return "storeWriteFailed";
    case DiagnosticEvent::placementMigrationFailed: return "placementMigrationFailed";
    case DiagnosticEvent::quickFocusRequested: return "quickFocusRequested";
    case DiagnosticEvent::dashboardRequested: return "dashboardRequested";
    case DiagnosticEvent::spaceChanged: return "spaceChanged";
    case DiagnosticEvent::fontMissing: return "fontMissing";
    case DiagnosticEvent::fontRegistrationFailed: return "fontRegistrationFailed";
    case DiagnosticEvent::recordingEnabled: return "recordingEnabled";
    case DiagnosticEvent::exportCreated: return "exportCreated";
    case DiagnosticEvent::exportFailed: return "exportFailed";
    }
    // As with categories, this serves only values outside the enum; a listed event never gets
    // here.
    return "appLaunched";
}

// Walks the list in order and stops at the first match: "storeOpened" is found at the twelfth
// entry, while "StoreOpened" matches none and gives nullopt.
std::optional<DiagnosticEvent> diagnosticEventFromString(std::string_view text) {
    for (auto event : allDiagnosticEvents)
        if (toString(event) == text) return event;
    return std::nullopt;
}

// The recorder stores this result in each entry and also passes it as the system log's category,
// so moving an event to another group changes both the report and where the log files it.
DiagnosticCategory categoryOf(DiagnosticEvent event) {
    switch (event) {
    case DiagnosticEvent::appLaunched:
    case DiagnosticEvent::appTerminating:
    case DiagnosticEvent::systemSleep:
    case DiagnosticEvent::systemWake:
    case DiagnosticEvent::recoveredFromHang: return DiagnosticCategory::lifecycle;
    case DiagnosticEvent::sessionStarted:
    case DiagnosticEvent::sessionRestored:
    case DiagnosticEvent::sessionPaused:
    case DiagnosticEvent::sessionResumed:
    case DiagnosticEvent::sessionCancelled:
    case DiagnosticEvent::sessionCompleted: return DiagnosticCategory::session;
    case DiagnosticEvent::storeOpened:
    case DiagnosticEvent::storeOpenFailed:
    case DiagnosticEvent::storeReadFailed:
    case DiagnosticEvent::storeWriteFailed:
    case DiagnosticEvent::placementMigrationFailed: return DiagnosticCategory::persistence;
    case DiagnosticEvent::quickFocusRequested:
    case DiagnosticEvent::dashboardRequested:
    case DiagnosticEvent::spaceChanged: return DiagnosticCategory::windowing;
    case DiagnosticEvent::fontMissing:
    case DiagnosticEvent::fontRegistrationFailed: return DiagnosticCategory::resources;
    case DiagnosticEvent::recordingEnabled:
    case DiagnosticEvent::exportCreated:
    case DiagnosticEvent::exportFailed: return DiagnosticCategory::diagnostics;
    }
    return DiagnosticCategory::lifecycle;
}

// Unlike the switches above, this one has a default, so a new failure event is logged as info,
// with no compiler warning, until it is added to the error list.
platform::LogLevel logLevelOf(DiagnosticEvent event) {
    switch (event) {
    case DiagnosticEvent::recoveredFromHang:
    case DiagnosticEvent::storeOpenFailed:
    case DiagnosticEvent::storeReadFailed:
    case DiagnosticEvent::storeWriteFailed:
    case DiagnosticEvent::placementMigrationFailed:
    case DiagnosticEvent::fontMissing:
    case DiagnosticEvent::fontRegistrationFailed:
    case DiagnosticEvent::exportFailed: return platform::LogLevel::error;
    default: return platform::LogLevel::info;
    }
}

} // namespace orvane
