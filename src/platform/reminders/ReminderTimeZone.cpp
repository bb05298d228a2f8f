#include "platform/reminders/ReminderTimeZone.h"

#include "platform/foundation/Calendar.h"

#include <algorithm>
#include <span>

namespace orvane::platform::reminders {

namespace {

// libical's own TZIDs, longest first.
constexpr std::string_view libicalPrefixes[] = {"/freeassociation.sourceforge.net/Tzfile/",
                                                "/freeassociation.sourceforge.net/"};
// Copies of the zone folder's zones, under the same names (right/ also counts leap seconds, which
// a due time does not notice).
constexpr std::string_view zoneTrees[] = {"posix/", "right/"};

bool isZoneNameCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == '+';
}

// Segments of letters, digits, '_', '-' and '+' joined by single slashes: the form of every zone
// name, and one that can neither start at the root nor climb out of a folder.
bool hasZoneNameForm(std::string_view name) {
    bool atSegmentStart = true;
    for (char c : name) {
        if (c == '/') {
            if (atSegmentStart) return false;
            atSegmentStart = true;
        } else if (isZoneNameCharacter(c)) {
            atSegmentStart = false;
        } else {
            return false;
        }
    }
    return !atSegmentStart;
}

void dropPrefix(std::string_view& name, std::span<const std::string_view> prefixes) {
    for (std::string_view prefix : prefixes)
        if (name.starts_with(prefix)) {
            name.remove_prefix(prefix.size());
            return;
        }
}

} // namespace

std::string reminderTimeZoneID(std::string_view tzid) {
    dropPrefix(tzid, libicalPrefixes);
    if (!hasZoneNameForm(tzid)) return {};
    dropPrefix(tzid, zoneTrees);
    std::string name(tzid);
    return Calendar::knowsTimeZone(name) ? name : std::string();
}

bool tzidLeavesZoneFolder(std::string_view tzid) {
    for (std::size_t start = 0; start <= tzid.size();) {
        const std::size_t end = std::min(tzid.find('/', start), tzid.size());
        if (tzid.substr(start, end - start) == "..") return true;
        start = end + 1;
    }
    return false;
}

} // namespace orvane::platform::reminders
