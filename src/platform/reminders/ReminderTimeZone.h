#pragma once

// The zone a task's TZID names. Task lists are shared and synced, so a TZID is read as a name
// only: nothing is ever opened under it.

#include <string>
#include <string_view>

namespace orvane::platform::reminders {

// The zone `tzid` names as the calendar knows it: an Olson name or one of its aliases ("UTC",
// "GMT", "US/Eastern"), also behind libical's own prefix or from the posix/ and right/ trees of
// the zone folder. Empty for anything else, which is then read in the user's zone: a name of
// another form (a path, "..", a Windows zone name) or one no zone answers to ("localtime").
std::string reminderTimeZoneID(std::string_view tzid);

// True when libical, looking a zone up under `tzid` as it does to move a repeating task on, would
// open a file outside its zone folder: the name climbs out with "..".
bool tzidLeavesZoneFolder(std::string_view tzid);

} // namespace orvane::platform::reminders
