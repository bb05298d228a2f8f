/*
 * Builds the diagnostics report and converts it, with its display records, to and from JSON.
 * `makeReport` gathers the kernel's facts, copies the recorder's state under its lock, asks for
 * the displays and filters the bundle's version texts; `encodedJSON` then turns the result into
 * the exported text. Fields that `makeReport` does not set, such as the format version, keep the
 * struct's defaults.
 */
#include "diagnostics/DiagnosticReport.h"

#include "BuildInfo.h"
#include "diagnostics/AppDiagnostics.h"
#include "diagnostics/BundleVersionInfo.h"
#include "diagnostics/DisplayInventory.h"
#include "platform/foundation/Json.h"

#include <nlohmann/json.hpp>

#include <sys/utsname.h>

namespace orvane {

using platform::json::ObjectReader;
using platform::json::ObjectWriter;

DiagnosticDisplay DiagnosticDisplay::fromJSON(const Json& json) {
    ObjectReader r(json, "DiagnosticDisplay");
    // The values are positional, so their order must follow the struct's field order.
    return DiagnosticDisplay{r.required<std::int64_t>("pixelWidth"), r.required<std::int64_t>("pixelHeight"),
                             r.required<double>("scale"), r.required<bool>("isMain")};
}

Json DiagnosticDisplay::toJSON() const {
    return ObjectWriter("DiagnosticDisplay")
        .set("pixelWidth", pixelWidth)
        .set("pixelHeight", pixelHeight)
        .set("scale", scale)
        .set("isMain", isMain)
        .take();
}

DiagnosticReport DiagnosticReport::fromJSON(const Json& json) {
    ObjectReader r(json, "DiagnosticReport");
    DiagnosticReport report;
    report.formatVersion = r.required<std::int64_t>("formatVersion");
    report.bundleIdentifier = r.required<std::string>("bundleIdentifier");
    report.appVersion = r.required<std::string>("appVersion");
    report.appBuild = r.required<std::string>("appBuild");
    report.schemaVersion = r.required<std::string>("schemaVersion");
    report.macOSVersion = r.required<std::string>("macOSVersion");
    report.architecture = r.required<std::string>("architecture");
    report.displays = r.required<std::vector<DiagnosticDisplay>>("displays");
    report.recordingEnabled = r.required<bool>("recordingEnabled");
    report.events = r.required<std::vector<DiagnosticEntry>>("events");
    return report;
}

Json DiagnosticReport::toJSON() const {
    return ObjectWriter("DiagnosticReport")
        .set("formatVersion", formatVersion)
        .set("bundleIdentifier", bundleIdentifier)
        .set("appVersion", appVersion)
        .set("appBuild", appBuild)
        .set("schemaVersion", schemaVersion)
        .set("macOSVersion", macOSVersion)
        .set("architecture", architecture)
        .set("displays", displays)
        .set("recordingEnabled", recordingEnabled)
        .set("events", events)
        .take();
}

std::string DiagnosticReport::encodedJSON() const {
    // The unordered JSON type keeps object keys sorted, which is the order the report is read in.
    nlohmann::json sorted(toJSON());
    return sorted.dump(2);
}

std::string DiagnosticReport::checkedVersion(const std::optional<std::string>& value) {
    if (!value || value->empty() || value->size() > 32) return "unknown";
    int groups = 1;
    bool digitSeen = false;
    for (char c : *value) {
        if (c >= '0' && c <= '9') {
            digitSeen = true;
        } else if (c == '.' && digitSeen && groups < 3) {
            ++groups;
            digitSeen = false;
        } else {
            return "unknown";
        }
    }
    return digitSeen ? *value : "unknown";
}

// Reads up to three numbers and stops at the first text that does not fit, leaving the other parts
// 0: "6.10-rc1" stops at the dash and gives "6.10.0".
std::string DiagnosticReport::versionFromKernelRelease(std::string_view release) {
    std::int64_t parts[3] = {0, 0, 0};
    std::size_t i = 0;
    for (int part = 0; part < 3; ++part) {
        if (part > 0) {
            // A dot is consumed only when a digit follows, and the length test comes first so that
            // both index reads stay in range.
            if (i + 1 >= release.size() || release[i] != '.' || release[i + 1] < '0' || release[i + 1] > '9') break;
            ++i;
        }
        std::int64_t value = 0;
        bool any = false;
        // Digits beyond the cap are still consumed, so the next part starts at its dot; a part
        // holds at most 999999999.
        while (i < release.size() && release[i] >= '0' && release[i] <= '9') {
            // Saturate rather than overflow on an absurd release text.
            if (value < 100000000) value = value * 10 + (release[i] - '0');
            ++i;
            any = true;
        }
        // Only the first part can lack digits, since later ones were checked above.
        if (!any) break;
        parts[part] = value;
    }
    return std::to_string(parts[0]) + "." + std::to_string(parts[1]) + "." + std::to_string(parts[2]);
}

std::string DiagnosticReport::operatingSystemVersion() {
    struct utsname name {};
    // A failed call gives the same three-part form as a parsed release.
    if (::uname(&name) != 0) return "0.0.0";
    return versionFromKernelRelease(name.release);
}

std::string DiagnosticReport::machineArchitecture() {
    struct utsname name {};
    if (::uname(&name) != 0) return "unknown";
    return name.machine;
}

BundleVersionInfo BundleVersionInfo::main() {
    return BundleVersionInfo{std::string(buildinfo::version), std::string(buildinfo::build)};
}

DiagnosticReport AppDiagnostics::makeReport(const BundleVersionInfo& bundle, const DisplayInventory& displays) const {
    DiagnosticReport report;
    report.macOSVersion = DiagnosticReport::operatingSystemVersion();
    report.architecture = DiagnosticReport::machineArchitecture();
    {
        // One lock covers both copies, so the flag and the events belong to the same moment; it is
        // released before the displays are queried.
        std::lock_guard guard(lock_);
        report.recordingEnabled = enabled_;
        report.events = entries_;
    }
    report.displays = displays.diagnosticDisplays();
    // A text such as "1.2-beta" is reported as "unknown", not shortened to its numeric part.
    report.appVersion = DiagnosticReport::checkedVersion(bundle.shortVersionString);
    report.appBuild = DiagnosticReport::checkedVersion(bundle.bundleVersion);
    return report;
}

} // namespace orvane
