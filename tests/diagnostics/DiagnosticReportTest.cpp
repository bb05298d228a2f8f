#include "diagnostics/AlertPresenter.h"
#include "diagnostics/AppDiagnostics.h"
#include "diagnostics/DiagnosticReport.h"
#include "diagnostics/DiagnosticsExport.h"
#include "diagnostics/DisplayInventory.h"
#include "diagnostics/SavePanel.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/SystemLog.h"
#include "platform/runloop/Clock.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <sys/utsname.h>

#include <regex>

using namespace orvane;
using platform::json::parse;

namespace {

// Keeps the request and the callback instead of answering, so the test decides when and how the
// panel closes.
class ScriptedSavePanel final : public SavePanel {
public:
    std::vector<SavePanelRequest> requests;
    // Empty until begin has run; calling it before that throws std::bad_function_call. It stays
    // set after a call, so a test can answer more than once.
    std::function<void(const SavePanelResponse&)> completion;
    void begin(const SavePanelRequest& request, std::function<void(const SavePanelResponse&)> done) override {
        requests.push_back(request);
        completion = std::move(done);
    }
};

class RecordingAlerts final : public AlertPresenter {
public:
    std::vector<std::pair<std::string, std::string>> shown;
    void showAlert(const std::string& message, const std::string& informative) override {
        shown.emplace_back(message, informative);
    }
};

// The exporter is built from the members above it, so those must be declared first. The
// diagnostics get no user defaults, which means recording starts off in a new fixture.
struct Fixture {
    platform::FakeClock clock;
    platform::CapturingSystemLog log;
    AppDiagnostics diagnostics{nullptr, true, &clock, &log};
    FixedDisplayInventory displays;
    ScriptedSavePanel panel;
    RecordingAlerts alerts;
    DiagnosticsExport exporter{diagnostics, panel, alerts, displays, BundleVersionInfo{"1.4", "27"}};
    orvane::testing::TempDirectory folder;
};

// Returns the keys in the object's iteration order. Comparing the result with a full list
// therefore fails on an extra key as well as on a missing one.
std::vector<std::string> keysOf(const Json& object) {
    std::vector<std::string> keys;
    for (auto it = object.begin(); it != object.end(); ++it) keys.push_back(it.key());
    return keys;
}

} // namespace

TEST(DiagnosticReport, AcceptsOnlyPlainVersionNumbers) {
    struct Case {
        std::optional<std::string> value;
        std::string reported;
    };
    // Accepted are one to three groups of digits joined by single dots. The length limit shows in
    // the pair of nines: 32 characters pass and 33 do not. Rejected values become "unknown" as a
    // whole rather than being trimmed, so "1.4b" does not turn into "1.4".
    for (const auto& c : std::vector<Case>{
             {"1.4", "1.4"},
             {"7", "7"},
             {"1.4.2", "1.4.2"},
             {std::string(32, '9'), std::string(32, '9')},
             {std::string(33, '9'), "unknown"},
             {"1.4.2.7", "unknown"},
             {"1.4b", "unknown"},
             {"2.0-beta", "unknown"},
             {"1..2", "unknown"},
             {".1", "unknown"},
             {"1.", "unknown"},
             {" 1.4", "unknown"},
             {"", "unknown"},
             {std::nullopt, "unknown"},
         })
        EXPECT_EQ(DiagnosticReport::checkedVersion(c.value), c.reported) << c.value.value_or("<missing>");
}

TEST(DiagnosticReport, CarriesTheKernelVersionAndTheMachineArchitecture) {
    for (auto [release, version] : std::vector<std::pair<std::string, std::string>>{
             {"6.1.0-18-amd64", "6.1.0"}, {"5.15", "5.15.0"}, {"6", "6.0.0"}, {"4.19.7.1", "4.19.7"},
             {"6.8.0+rt", "6.8.0"}, {"6.", "6.0.0"}, {"unknown", "0.0.0"}})
        EXPECT_EQ(DiagnosticReport::versionFromKernelRelease(release), version) << release;

    Fixture f;
    auto report = f.diagnostics.makeReport(BundleVersionInfo{}, f.displays);
    // The test asks uname itself, so the expected architecture fits whichever machine runs it.
    struct utsname name {};
    ASSERT_EQ(::uname(&name), 0);
    EXPECT_EQ(report.architecture, name.machine);
    // The number differs between machines, so its shape is checked. regex_match must cover the
    // whole string, so a leftover suffix such as "-18-amd64" would fail.
    EXPECT_TRUE(std::regex_match(report.macOSVersion, std::regex("[0-9]+\\.[0-9]+\\.[0-9]+")));
    EXPECT_EQ(report.appVersion, "unknown");
    EXPECT_EQ(report.bundleIdentifier, "ixta.Kestrune");
    EXPECT_EQ(report.schemaVersion, "1.0.0");
    EXPECT_EQ(report.formatVersion, 1);
}

TEST(DiagnosticReport, SnapshotsTheRecordingAndTheDisplays) {
    Fixture f;
    // The main display comes second here, so a report that moved it to the front would fail the
    // comparison below.
    f.displays.displays = {{3840, 2160, 2, false}, {2560, 1440, 1, true}};
    auto off = f.diagnostics.makeReport(BundleVersionInfo{"1.4", "27"}, f.displays);
    // Switching recording off empties the events but leaves the display and version details in the
    // report.
    EXPECT_FALSE(off.recordingEnabled);
    EXPECT_TRUE(off.events.empty());
    EXPECT_EQ(off.displays, f.displays.displays);
    EXPECT_EQ(off.appVersion, "1.4");
    EXPECT_EQ(off.appBuild, "27");

    f.diagnostics.setEnabled(true);
    auto on = f.diagnostics.makeReport(BundleVersionInfo{"1.4", "27"}, f.displays);
    EXPECT_TRUE(on.recordingEnabled);
    EXPECT_EQ(on.events, (std::vector<DiagnosticEntry>{{0, DiagnosticCategory::diagnostics, DiagnosticEvent::recordingEnabled}}));
}

TEST(DiagnosticReport, EncodesWithSortedKeysAndDecodesAgain) {
    Fixture f;
    f.displays.displays = {{2560, 1440, 2, true}};
    f.diagnostics.setEnabled(true);
    auto report = f.diagnostics.makeReport(BundleVersionInfo{"1.4", "27"}, f.displays);
    auto text = report.encodedJSON();
    auto json = parse(text);
    // These names are the file's format: renaming, adding or dropping a field in the encoder
    // breaks this list.
    EXPECT_EQ(keysOf(json), (std::vector<std::string>{"appBuild", "appVersion", "architecture", "bundleIdentifier",
                                                      "displays", "events", "formatVersion", "macOSVersion",
                                                      "recordingEnabled", "schemaVersion"}));
    EXPECT_EQ(keysOf(json["displays"][0]), (std::vector<std::string>{"isMain", "pixelHeight", "pixelWidth", "scale"}));
    EXPECT_EQ(keysOf(json["events"][0]), (std::vector<std::string>{"category", "event", "secondsSinceLaunch"}));
    EXPECT_EQ(json["events"][0]["event"], "recordingEnabled");
    EXPECT_EQ(json["schemaVersion"], "1.0.0");
    EXPECT_NE(text.find('\n'), std::string::npos); // pretty-printed
    // The round trip has to restore an equal report, including the nested displays and events.
    EXPECT_EQ(DiagnosticReport::fromJSON(json), report);

    // An event name the decoder does not know makes the whole report fail to decode; it is not
    // skipped.
    json["events"][0]["event"] = "appExploded";
    EXPECT_THROW(DiagnosticReport::fromJSON(json), platform::json::DecodingError);
}

TEST(DiagnosticsExport, OpensThePanelAndWritesNothingWhenCancelled) {
    Fixture f;
    f.diagnostics.setEnabled(true);
    f.exporter.exportDiagnostics();
    ASSERT_EQ(f.panel.requests.size(), 1u);
    const auto& request = f.panel.requests[0];
    EXPECT_EQ(request.title, "Export Diagnostics");
    // The full wording is compared because it tells the user what the file holds. A change to the
    // report's contents calls for a look at this text too.
    EXPECT_EQ(request.message,
              "Saves app, system, display and schema details plus any local diagnostic events recorded since launch. "
              "No intentions, project names, file paths or session history. Nothing is sent automatically.");
    EXPECT_EQ(request.suggestedFileName, "ORVANE-diagnostics.json");
    EXPECT_EQ(request.allowedFileExtensions, std::vector<std::string>{"json"});
    EXPECT_TRUE(request.canCreateDirectories);

    // Two answers that must not lead to a write: a cancel that still carries a path, and a
    // confirmation without one.
    f.panel.completion(SavePanelResponse{false, f.folder / "a.json"});
    f.panel.completion(SavePanelResponse{true, std::nullopt});
    EXPECT_FALSE(std::filesystem::exists(f.folder / "a.json"));
    // The one entry is recordingEnabled, so a cancelled export records neither success nor
    // failure.
    EXPECT_EQ(f.diagnostics.entries().size(), 1u);
    EXPECT_TRUE(f.alerts.shown.empty());
}

TEST(DiagnosticsExport, WritesTheReportAndRecordsTheExportAfterwards) {
    Fixture f;
    f.diagnostics.setEnabled(true);
    f.exporter.exportDiagnostics();
    auto target = f.folder / "ORVANE-diagnostics.json";
    f.panel.completion(SavePanelResponse{true, target});

    auto written = platform::paths::readFile(target);
    ASSERT_TRUE(written);
    auto report = DiagnosticReport::fromJSON(parse(*written));
    EXPECT_EQ(report.appVersion, "1.4");
    // The snapshot holds just recordingEnabled. exportCreated is added to the recorder after the
    // write, which is why it is the recorder's last entry but absent from the file.
    ASSERT_EQ(report.events.size(), 1u); // not its own export
    EXPECT_EQ(f.diagnostics.entries().back().event, DiagnosticEvent::exportCreated);
    EXPECT_TRUE(f.alerts.shown.empty());
}

TEST(DiagnosticsExport, ExportsWithRecordingOff) {
    Fixture f;
    auto target = f.folder / "report.json";
    // Skips the panel and hands over the answer directly, as the panel's completion would.
    f.exporter.finishDiagnosticsExport(SavePanelResponse{true, target});
    auto report = DiagnosticReport::fromJSON(parse(platform::paths::readFile(target).value()));
    EXPECT_FALSE(report.recordingEnabled);
    EXPECT_TRUE(report.events.empty());
    EXPECT_TRUE(f.alerts.shown.empty());
}

TEST(DiagnosticsExport, AFailedWriteAlertsRecordsAndLeavesTheTargetAlone) {
    Fixture f;
    f.diagnostics.setEnabled(true);
    // A folder stands where the file would go, so the final rename fails.
    auto target = f.folder / "taken.json";
    std::filesystem::create_directory(target);
    // The file inside makes the folder non-empty and gives the test something to find intact after
    // the failure.
    f.folder.write("taken.json/keep.txt", "kept");
    f.exporter.finishDiagnosticsExport(SavePanelResponse{true, target});

    EXPECT_EQ(f.alerts.shown, (std::vector<std::pair<std::string, std::string>>{
                                  {"Could not save diagnostics.", "Choose another location and try again."}}));
    EXPECT_EQ(f.diagnostics.entries().back().event, DiagnosticEvent::exportFailed);
    EXPECT_EQ(platform::paths::readFile(target / "keep.txt"), "kept");
    // Counts the direct children of the folder. The one expected is taken.json; a leftover
    // temporary file would make it two.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(f.folder.path()), {}), 1); // no temporary left

    // The next report lists the failure.
    auto next = f.folder / "next.json";
    f.exporter.finishDiagnosticsExport(SavePanelResponse{true, next});
    auto report = DiagnosticReport::fromJSON(parse(platform::paths::readFile(next).value()));
    // The failure is last in the file even though this export succeeds, because its own
    // exportCreated is recorded after the snapshot.
    EXPECT_EQ(report.events.back().event, DiagnosticEvent::exportFailed);

    // A report without a JSON form fails the same way.
    f.displays.displays = {{1, 1, std::numeric_limits<double>::quiet_NaN(), true}};
    f.exporter.finishDiagnosticsExport(SavePanelResponse{true, f.folder / "nan.json"});
    // One alert from the blocked rename and one from the NaN scale; the successful export in
    // between added none.
    EXPECT_EQ(f.alerts.shown.size(), 2u);
    EXPECT_FALSE(std::filesystem::exists(f.folder / "nan.json"));
}
