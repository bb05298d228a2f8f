/*
 * Exercises a recorder of diagnostic events: when it keeps an event, how it stamps and trims its
 * list, what it copies to the system log, and which part of its state lasts in user defaults. The
 * tests build a fresh Recorder, whose diagnostics start off, so setEnabled(true) has to come
 * before record has any effect. Switching on adds an entry of its own, which the expected counts
 * include. Time comes from a fake clock moved by hand, so the expected seconds are exact.
 */
#include "diagnostics/AppDiagnostics.h"

#include "platform/foundation/SystemLog.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/runloop/Clock.h"

#include <gtest/gtest.h>

using namespace orvane;
using platform::CapturingSystemLog;
using platform::FakeClock;
using platform::LogLevel;
using platform::UserDefaults;

namespace {
// The diagnostics member takes the addresses of the three members above it. Members are built in
// declaration order and destroyed in reverse, so it has to stay last.
struct Recorder {
    UserDefaults defaults;
    FakeClock clock;
    CapturingSystemLog log;
    AppDiagnostics diagnostics{&defaults, true, &clock, &log};
};
} // namespace

TEST(AppDiagnostics, KeepsAndLogsNothingWhileOff) {
    Recorder r;
    EXPECT_FALSE(r.diagnostics.isEnabled());
    for (auto event : allDiagnosticEvents) r.diagnostics.record(event);
    EXPECT_TRUE(r.diagnostics.entries().empty());
    EXPECT_TRUE(r.log.entries().empty());
}

TEST(AppDiagnostics, EveryRecordingStartsWithRecordingEnabledAndOffForgetsEverything) {
    Recorder r;
    r.diagnostics.setEnabled(true);
    // Switching on is itself recorded, at second 0 because the clock has not moved.
    EXPECT_EQ(r.diagnostics.entries(),
              (std::vector<DiagnosticEntry>{{0, DiagnosticCategory::diagnostics, DiagnosticEvent::recordingEnabled}}));

    r.diagnostics.record(DiagnosticEvent::systemSleep);
    r.diagnostics.setEnabled(true); // again while on: kept entries stay
    // The three are recordingEnabled, systemSleep and a second recordingEnabled: enabling twice
    // adds an entry but clears nothing.
    ASSERT_EQ(r.diagnostics.entries().size(), 3u);
    EXPECT_EQ(r.diagnostics.entries()[2].event, DiagnosticEvent::recordingEnabled);

    r.diagnostics.setEnabled(false);
    EXPECT_TRUE(r.diagnostics.entries().empty());
    r.diagnostics.record(DiagnosticEvent::systemWake);
    EXPECT_TRUE(r.diagnostics.entries().empty());

    r.diagnostics.setEnabled(true);
    // A single entry shows that neither the cleared events nor the systemWake sent while off come
    // back.
    ASSERT_EQ(r.diagnostics.entries().size(), 1u);
    EXPECT_EQ(r.diagnostics.entries()[0].event, DiagnosticEvent::recordingEnabled);
}

TEST(AppDiagnostics, KeepsTheNewest200InRecordingOrder) {
    Recorder r;
    r.diagnostics.setEnabled(true);
    // Starts at 1 because setEnabled has already taken second 0. Advancing before recording gives
    // event i the stamp i, up to 249.
    for (int i = 1; i < 250; ++i) {
        r.clock.advance(1);
        r.diagnostics.record(allDiagnosticEvents[static_cast<std::size_t>(i) % diagnosticEventCount]);
    }
    auto entries = r.diagnostics.entries();
    ASSERT_EQ(entries.size(), 200u);
    // 250 recorded in all (the first being recordingEnabled at second 0): seconds 50…249 remain.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Index 0 maps to second 50 and index 199 to second 249. The one entry outside the modulo
        // pattern, recordingEnabled at second 0, is among the 50 dropped.
        auto n = static_cast<std::int64_t>(i) + 50;
        EXPECT_EQ(entries[i].secondsSinceLaunch, n);
        EXPECT_EQ(entries[i].event, allDiagnosticEvents[static_cast<std::size_t>(n) % diagnosticEventCount]);
        EXPECT_EQ(entries[i].category, categoryOf(entries[i].event));
    }
}

TEST(AppDiagnostics, SecondsSinceLaunchAreWholeSecondsOfUptime) {
    Recorder r;
    r.diagnostics.setEnabled(true);
    r.clock.advance(0.9);
    r.diagnostics.record(DiagnosticEvent::sessionStarted);
    r.clock.advance(61.0);
    r.diagnostics.record(DiagnosticEvent::sessionCompleted);
    // Sleep stops the uptime clock.
    r.clock.sleep(3600);
    r.diagnostics.record(DiagnosticEvent::systemWake);
    auto entries = r.diagnostics.entries();
    ASSERT_EQ(entries.size(), 4u);
    // 0.9 seconds of uptime is cut down to 0, and 61.9 to 61; rounding would give 1 and 62.
    EXPECT_EQ(entries[1].secondsSinceLaunch, 0);
    EXPECT_EQ(entries[2].secondsSinceLaunch, 61);
    EXPECT_EQ(entries[3].secondsSinceLaunch, 61);
}

TEST(AppDiagnostics, MirrorsEachEventToTheSystemLogAtItsLevel) {
    Recorder r;
    r.diagnostics.setEnabled(true);
    r.diagnostics.record(DiagnosticEvent::storeWriteFailed);
    r.diagnostics.record(DiagnosticEvent::sessionPaused);
    // The entry made by setEnabled is mirrored too. The level follows the event: a failed store
    // write is an error, the other two are info.
    EXPECT_EQ(r.log.entries(), (std::vector<CapturingSystemLog::Entry>{
                                   {LogLevel::info, "ixta.Kestrune", "diagnostics", "recordingEnabled"},
                                   {LogLevel::error, "ixta.Kestrune", "persistence", "storeWriteFailed"},
                                   {LogLevel::info, "ixta.Kestrune", "session", "sessionPaused"},
                               }));

    CapturingSystemLog quiet;
    // With false as the second argument the log stays empty, while both events are still kept in
    // memory.
    AppDiagnostics silent(nullptr, false, &r.clock, &quiet);
    silent.setEnabled(true);
    silent.record(DiagnosticEvent::storeWriteFailed);
    EXPECT_EQ(silent.entries().size(), 2u);
    EXPECT_TRUE(quiet.entries().empty());
}

TEST(AppDiagnostics, TheFlagOutlivesTheRecorderButTheEntriesDoNot) {
    Recorder r;
    r.diagnostics.setEnabled(true);
    // The key is spelled out here on purpose of the check: if it changed, a flag stored under the
    // old key would no longer be found.
    EXPECT_EQ(r.defaults.boolValue("localDiagnosticsEnabled"), true);

    // A second recorder on the same defaults plays the next launch. It reads the flag back as on,
    // yet has no recordingEnabled entry, since restoring the flag is not the same as calling
    // setEnabled.
    AppDiagnostics relaunched(&r.defaults, true, &r.clock, &r.log);
    EXPECT_TRUE(relaunched.isEnabled());
    EXPECT_TRUE(relaunched.entries().empty());

    r.diagnostics.setEnabled(false);
    EXPECT_EQ(r.defaults.boolValue("localDiagnosticsEnabled"), false);

    // Without defaults the flag starts off and lives in memory only.
    AppDiagnostics memoryOnly(nullptr, true, &r.clock, &r.log);
    EXPECT_FALSE(memoryOnly.isEnabled());
    memoryOnly.setEnabled(true);
    EXPECT_TRUE(memoryOnly.isEnabled());
    // Still false from the switch-off above, so enabling the recorder without defaults wrote
    // nothing to these.
    EXPECT_EQ(r.defaults.boolValue("localDiagnosticsEnabled"), false);
}
