#include "platform/foundation/Calendar.h"
#include "platform/runloop/ManualRunLoop.h"
#include "platform/runloop/SignificantTimeChange.h"
#include "support/InotifyUsedUp.h"
#include "support/ProcessSettings.h"
#include "support/TempDirectory.h"
#include "support/UtcDate.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>

namespace significant_time_change_test {

using namespace orvane::platform;
using orvane::testing::InotifyLimit;
using orvane::testing::ScopedCalendar;
using orvane::testing::utc;

namespace {

struct Counting {
    SignificantTimeChange& changes;
    int count = 0;
    Subscription subscription = changes.changed.connect([this] { ++count; });
};

// Long enough for a change of the zone files to be heard, watched or compared.
constexpr double zoneChangeHeard = FolderWatch::defaultCheckInterval;

void linkZone(const std::filesystem::path& folder, const char* zone) {
    std::filesystem::create_symlink(std::string("/usr/share/zoneinfo/") + zone, folder / "localtime.new");
    std::filesystem::rename(folder / "localtime.new", folder / "localtime");
}

} // namespace

TEST(SignificantTimeChange, MidnightInTheCurrentZoneEachDay) {
    ScopedCalendar berlin(Calendar("Europe/Berlin"));
    ManualRunLoop loop(utc(2026, 3, 2, 22, 50));  // 23:50 in Berlin
    orvane::testing::TempDirectory zone;
    SignificantTimeChange changes(loop, zone.path());
    Counting heard{changes};
    loop.advance(9 * 60);
    EXPECT_EQ(heard.count, 0);
    loop.advance(2 * 60);  // 00:01
    EXPECT_EQ(heard.count, 1);
    loop.advance(23 * 3600);
    EXPECT_EQ(heard.count, 1);
    loop.advance(3600);  // the next midnight
    EXPECT_EQ(heard.count, 2);
}

TEST(SignificantTimeChange, ASetClockAZoneChangeAndAWakeAreEachHeardOnce) {
    ScopedCalendar berlin(Calendar("Europe/Berlin"));
    ManualRunLoop loop(utc(2026, 3, 2, 12, 0));
    orvane::testing::TempDirectory zone;
    SignificantTimeChange changes(loop, zone.path());
    Counting heard{changes};

    // The clock is set back a day: the midnight it waits for is the one after the new time.
    loop.setNow(utc(2026, 3, 1, 12, 0));
    loop.runUntilIdle();
    EXPECT_EQ(heard.count, 1);
    loop.advance(11 * 3600 + 30 * 60);  // 00:30 on 2 March in Berlin
    EXPECT_EQ(heard.count, 2);

    // A new zone is linked into place, as the system's settings do: midnight follows Tokyo.
    ScopedCalendar tokyo(Calendar("Asia/Tokyo"));
    linkZone(zone.path(), "Asia/Tokyo");
    loop.advance(zoneChangeHeard);
    EXPECT_EQ(heard.count, 3) << changes.zoneWatch().whyCompared();
    { std::ofstream(zone.path() / "hosts") << "127.0.0.1 localhost\n"; }  // other files say nothing
    loop.advance(zoneChangeHeard);
    EXPECT_EQ(heard.count, 3);
    // 23:30 UTC on 1 March is 08:30 on 2 March in Tokyo: its next midnight is 15:00 UTC.
    loop.advance(utc(2026, 3, 2, 15, 1) - loop.clock().now());
    EXPECT_EQ(heard.count, 4);

    changes.notify();  // the machine woke
    EXPECT_EQ(heard.count, 5);
}

// A program rewriting the zone files in a loop, read over several turns: a notice as it starts and
// one after it, not one per turn or per file event; a later change is heard again.
TEST(SignificantTimeChange, ABurstOfZoneFileEventsIsHeardAtItsStartAndOnceAfterIt) {
    ScopedCalendar berlin(Calendar("Europe/Berlin"));
    ManualRunLoop loop(utc(2026, 3, 2, 12, 0));
    orvane::testing::TempDirectory zone;
    SignificantTimeChange changes(loop, zone.path());
    // Compared on a timer, the files show only how they were at each look.
    if (!changes.zoneWatch().whyCompared().empty()) GTEST_SKIP() << "no inotify watch here: " << changes.zoneWatch().whyCompared();
    Counting heard{changes};
    for (int i = 0; i < 200; ++i) {
        std::ofstream(zone.path() / "timezone") << (i % 2 ? "Europe/Berlin\n" : "Europe/Paris\n");
        if (i % 50 == 0) loop.runUntilIdle();
    }
    loop.runUntilIdle();
    loop.advance(10);
    EXPECT_EQ(heard.count, 2);  // the first event at once, the rest of the burst after it
    { std::ofstream(zone.path() / "timezone") << "Europe/Berlin\n"; }
    loop.runUntilIdle();
    loop.advance(10);
    EXPECT_EQ(heard.count, 3);
}

// Other programs hold all the user's inotify instances, or all their watches: the files are
// compared on a timer instead, the limit is named, and a new zone is still heard, whether linked
// into place or written into the file.
TEST(SignificantTimeChange, AZoneChangeIsHeardWhereInotifyGivesNoWatch) {
    struct Case {
        InotifyLimit limit;
        const char* named;
    };
    for (const Case& c : {Case{InotifyLimit::instances, "inotify instances are all taken (fs.inotify.max_user_instances"},
                          Case{InotifyLimit::watches, "inotify watches are all taken (fs.inotify.max_user_watches"}}) {
        SCOPED_TRACE(c.named);
        orvane::testing::TempDirectory zone;
        zone.write("timezone", "Europe/Berlin\n");
        std::string report = orvane::testing::withInotifyUsedUp(c.limit, [&](const std::function<void()>& giveBack) {
            ScopedCalendar berlin(Calendar("Europe/Berlin"));
            ManualRunLoop loop(utc(2026, 3, 2, 12, 0));
            SignificantTimeChange changes(loop, zone.path());
            giveBack();
            Counting heard{changes};
            std::string said = changes.zoneWatch().whyCompared() + ";";
            linkZone(zone.path(), "Asia/Tokyo");
            loop.advance(zoneChangeHeard);
            said += " linked " + std::to_string(heard.count);
            { std::ofstream(zone.path() / "hosts") << "127.0.0.1 localhost\n"; }
            loop.advance(zoneChangeHeard);
            said += ", another file " + std::to_string(heard.count);
            { std::ofstream(zone.path() / "timezone") << "Europe/Prague\n"; }  // the same size, written in place
            loop.advance(zoneChangeHeard);
            said += ", written " + std::to_string(heard.count);
            return said;
        });
        if (report.starts_with("skip: ")) {
            std::cout << "Not tested: " << report.substr(6) << "\n";
            continue;
        }
        std::cout << "Where " << report.substr(0, report.find(';')) << "\n";
        EXPECT_NE(report.find(c.named), std::string::npos) << report;
        EXPECT_EQ(report.substr(report.find(';') + 1), " linked 1, another file 1, written 2");
    }
}

TEST(SignificantTimeChange, EachLoopHasItsOwn) {
    ManualRunLoop first, second;
    EXPECT_EQ(&first.timeChanges(), &first.timeChanges());
    EXPECT_NE(&first.timeChanges(), &second.timeChanges());
}

} // namespace significant_time_change_test
