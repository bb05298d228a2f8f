/*
 * Writes a weekly reminder as a systemd timer and service pair, and reads the request back from
 * the timer's text. The timer holds the schedule and, in a comment line, a JSON record of the
 * whole request. The service holds a gdbus command that shows the notification without the program
 * running. Title and body pass through two layers of quoting on the way: gvariantString() for
 * gdbus, then execStartLine() for systemd.
 */
#include "platform/notify/ReminderUnits.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/Text.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace orvane::platform::notify::units {

namespace {

// systemd skips lines that begin with "#", so the record can sit in the unit file. Timers already
// written are found by this exact text, so changing it makes them unreadable to
// requestFromTimer().
constexpr char requestMarker[] = "# Kestrune-Request: ";
constexpr char unitHeader[] = "# Written by ORVANE for a weekly focus reminder; replaced whenever its settings change.\n";
constexpr const char* weekdayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

std::string validUTF8(const std::string& text) {
    return text::isValidUTF8(text) ? text : text::fromUTF32(text::toUTF32(text));
}

// Forces each field into range, so that 9, 24 and 75 become Saturday 23:59. A request without a
// trigger gets the defaults, Sunday 00:00.
WeeklyTrigger clamped(const std::optional<WeeklyTrigger>& trigger) {
    WeeklyTrigger t = trigger.value_or(WeeklyTrigger{});
    return {std::clamp(t.weekday, 1, 7), std::clamp(t.hour, 0, 23), std::clamp(t.minute, 0, 59)};
}

std::string hex2(unsigned char c) {
    char buffer[3];
    std::snprintf(buffer, sizeof buffer, "%02x", c);
    return buffer;
}

// An empty word is not bare: it has to be written as a pair of quotes, or the argument would
// vanish from the command.
bool isBareWord(const std::string& word) {
    if (word.empty()) return false;
    return std::all_of(word.begin(), word.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
               c == '.' || c == '_' || c == '-' || c == '=';
    });
}

std::string unitDescription(const NotificationRequest& request) {
    // The identifier was validated: unit-name characters only, nothing systemd would expand.
    return "Description=ORVANE reminder " + request.identifier + "\n";
}

} // namespace

std::string gvariantString(const std::string& text) {
    std::string out = "'";
    for (unsigned char c : validUTF8(text)) {
        if (c == '\\') out += "\\\\";
        else if (c == '\'') out += "\\'";
        else if (c < 0x20 || c == 0x7f) out += "\\u00" + hex2(c);
        else out += static_cast<char>(c);
    }
    return out + "'";
}

std::string execStartLine(const std::vector<std::string>& argv) {
    std::string line;
    for (const auto& word : argv) {
        if (!line.empty()) line += ' ';
        if (isBareWord(word)) {
            line += word;
            continue;
        }
        // Inside double quotes systemd reads C escapes; "%" starts a specifier and "$" a variable
        // anywhere, so both are doubled.
        line += '"';
        // A raw line feed would end the ExecStart= setting, so control characters are escaped. The
        // title it's arrives from gvariantString() as 'it\'s' and leaves here as "'it\\'s'", which
        // systemd turns back into the form gdbus parses.
        for (unsigned char c : word) {
            switch (c) {
            case '\\': line += "\\\\"; break;
            case '"': line += "\\\""; break;
            case '\n': line += "\\n"; break;
            case '\t': line += "\\t"; break;
            case '%': line += "%%"; break;
            case '$': line += "$$"; break;
            default:
                if (c < 0x20 || c == 0x7f) line += "\\x" + hex2(c);
                else line += static_cast<char>(c);
            }
        }
        line += '"';
    }
    return line;
}

std::vector<std::string> notifyCommand(const NotificationRequest& request, const std::string& applicationName) {
    // Every value carries its type, so the call is right even where the server cannot be
    // introspected.
    std::string hints = "@a{sv} {";
    hints += request.playsDefaultSound ? "'sound-name': <'message-new-instant'>" : "'suppress-sound': <true>";
    hints += ", '" + std::string(identifierHint) + "': <" + gvariantString(request.identifier) + ">";
    hints += ", 'desktop-entry': <" + gvariantString(notifyingDesktopEntry) + ">}";
    // The words after the method name are the arguments of Notify, in its order. The id to replace
    // is 0, so each firing asks for a new notification.
    return {"gdbus",
            "call",
            "--session",
            "--dest",
            "org.freedesktop.Notifications",
            "--object-path",
            "/org/freedesktop/Notifications",
            "--method",
            "org.freedesktop.Notifications.Notify",
            gvariantString(applicationName),
            "uint32 0",
            gvariantString(notificationIcon()),
            gvariantString(request.title),
            gvariantString(request.body),
            "@as []",
            hints,
            "int32 -1"};
}

std::string timerUnit(const NotificationRequest& request) {
    // The record and the OnCalendar line both use the clamped time, so what is read back matches
    // when the timer fires.
    WeeklyTrigger t = clamped(request.trigger);
    json::ObjectWriter record("reminder");
    record.set("identifier", request.identifier)
        .set("title", validUTF8(request.title))
        .set("body", validUTF8(request.body))
        .set("playsDefaultSound", request.playsDefaultSound)
        .set("weekday", t.weekday)
        .set("hour", t.hour)
        .set("minute", t.minute);
    char calendar[32];
    // Clamping keeps the index within 0 to 6 and the text within the buffer. Weekday 2 at 9:05
    // gives "Mon *-*-* 09:05:00".
    std::snprintf(calendar, sizeof calendar, "%s *-*-* %02d:%02d:00", weekdayNames[t.weekday - 1], t.hour, t.minute);
    std::ostringstream out;
    out << unitHeader
        << requestMarker << json::dump(record.take()) << "\n\n"
        << "[Unit]\n"
        << unitDescription(request) << "\n"
        << "[Timer]\n"
        << "OnCalendar=" << calendar << "\n"
        << "AccuracySec=1s\n\n"
        << "[Install]\n"
        << "WantedBy=timers.target\n";
    return out.str();
}

// There is no [Install] section because the timer starts the service: systemd pairs units that
// share a name. The title and body appear only inside the quoted command, where they can't begin a
// line of their own.
std::string serviceUnit(const NotificationRequest& request, const std::string& applicationName) {
    std::ostringstream out;
    out << unitHeader << "\n"
        << "[Unit]\n"
        << unitDescription(request) << "\n"
        << "[Service]\n"
        << "Type=oneshot\n"
        << "ExecStart=" << execStartLine(notifyCommand(request, applicationName)) << "\n";
    return out.str();
}

std::optional<NotificationRequest> requestFromTimer(const std::string& timerText) {
    std::istringstream lines(timerText);
    std::string line;
    while (std::getline(lines, line)) {
        // Only a marker at the very start of a line counts. The first such line decides the
        // result, even when its record turns out to be unusable.
        if (line.rfind(requestMarker, 0) != 0) continue;
        try {
            Json value = json::parse(line.substr(sizeof requestMarker - 1));
            json::ObjectReader reader(value, "reminder");
            NotificationRequest request;
            request.identifier = reader.required<std::string>("identifier");
            request.title = reader.required<std::string>("title");
            request.body = reader.required<std::string>("body");
            request.playsDefaultSound = reader.value<bool>("playsDefaultSound", false);
            // A time edited out of range is brought back into it, while a missing field throws and
            // gives none.
            request.trigger = clamped(WeeklyTrigger{reader.required<int>("weekday"), reader.required<int>("hour"),
                                                    reader.required<int>("minute")});
            // The file may have been changed since it was written, and the identifier goes on to
            // name units, so it is checked again.
            if (!isValidNotificationIdentifier(request.identifier)) return std::nullopt;
            return request;
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

} // namespace orvane::platform::notify::units
