#pragma once

#include "diagnostics/DiagnosticDisplay.h"
#include "diagnostics/DiagnosticEntry.h"
#include "platform/foundation/JsonFwd.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// What the user exports: a few facts about the program, the machine and its screens, and the
// events recorded since launch. It holds nothing personal.
struct DiagnosticReport {
    std::int64_t formatVersion = 1;
    std::string bundleIdentifier = "ixta.Kestrune";
    std::string appVersion = "unknown";
    std::string appBuild = "unknown";
    std::string schemaVersion = "1.0.0";
    // The running kernel's version as major.minor.patch; the key keeps the report's established name.
    std::string macOSVersion;
    // The machine architecture, as the kernel names it ("x86_64", "aarch64").
    std::string architecture;
    std::vector<DiagnosticDisplay> displays;
    bool recordingEnabled = false;
    std::vector<DiagnosticEntry> events;

    bool operator==(const DiagnosticReport&) const = default;

    static DiagnosticReport fromJSON(const Json& json);
    Json toJSON() const;
    // Pretty-printed JSON with every object's keys in ascending order. Throws
    // json::EncodingError for a value without a JSON form (a scale that is not finite).
    std::string encodedJSON() const;

    // A bundle version text the report may carry: one to three dot-separated groups of digits, at
    // most 32 characters; anything else is reported as "unknown".
    static std::string checkedVersion(const std::optional<std::string>& value);

    // The running kernel's release as major.minor.patch ("6.1.0" for "6.1.0-18-amd64"), missing
    // parts as 0.
    static std::string operatingSystemVersion();
    static std::string versionFromKernelRelease(std::string_view release);
    static std::string machineArchitecture();
};

} // namespace orvane
