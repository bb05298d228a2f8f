#include "platform/reminders/ReminderTimeZone.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

using platform::reminders::reminderTimeZoneID;
using platform::reminders::tzidLeavesZoneFolder;

TEST(ReminderTimeZone, ZoneNamesAndTheirAliasesAreRead) {
    struct Case {
        const char* tzid;
        const char* zone;
    } cases[] = {
        {"Europe/Berlin", "Europe/Berlin"},
        {"America/Argentina/Buenos_Aires", "America/Argentina/Buenos_Aires"},
        {"Etc/GMT+5", "Etc/GMT+5"},
        {"America/Port-au-Prince", "America/Port-au-Prince"},
        {"US/Eastern", "US/Eastern"},
        {"UTC", "UTC"},
        {"GMT", "GMT"},
        {"/freeassociation.sourceforge.net/UTC", "UTC"},
        {"/freeassociation.sourceforge.net/Europe/Berlin", "Europe/Berlin"},
        {"/freeassociation.sourceforge.net/Tzfile/Europe/Berlin", "Europe/Berlin"},
        {"posix/Europe/Berlin", "Europe/Berlin"},
        {"right/Asia/Tokyo", "Asia/Tokyo"},
    };
    for (const auto& c : cases) EXPECT_EQ(reminderTimeZoneID(c.tzid), c.zone) << c.tzid;
}

// Read in the user's zone: names no zone answers to, and anything that is not a zone name's form
// (which is never looked up at all).
TEST(ReminderTimeZone, EverythingElseIsTheUsersZone) {
    for (const char* tzid : {"localtime", "posixrules", "Nowhere/Special", "posix/", "W. Europe Standard Time", "",
                             "../../../../../../../../etc/passwd", "Europe/../Europe/Berlin", "./Europe/Berlin",
                             "Europe//Berlin", "Europe/Berlin/", "/Europe/Berlin", "/usr/share/zoneinfo/UTC",
                             "/freeassociation.sourceforge.net/../../../../proc/self/fd/3",
                             "/freeassociation.sourceforge.net//etc/passwd", "Europe/Berlin\n", "UTC\x1b[2J"})
        EXPECT_EQ(reminderTimeZoneID(tzid), "") << tzid;
}

// Completing a repeating task lets libical look its zones up as files; only names that climb out of
// the zone folder stop it, not the dotted names other programs write.
TEST(ReminderTimeZone, OnlyClimbingNamesLeaveTheZoneFolder) {
    for (const char* tzid : {"..", "../etc/passwd", "Europe/../../../etc/passwd", "/freeassociation.sourceforge.net/../x",
                             "/proc/self/fd/3/.."})
        EXPECT_TRUE(tzidLeavesZoneFolder(tzid)) << tzid;
    for (const char* tzid : {"Europe/Berlin", "W. Europe Standard Time", "/mozilla.org/20050126_1/Europe/Berlin",
                             "..Berlin", "Berlin..", "/etc/passwd", ""})
        EXPECT_FALSE(tzidLeavesZoneFolder(tzid)) << tzid;
}

} // namespace
} // namespace orvane
