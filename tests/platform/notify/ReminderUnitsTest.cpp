/*
 * Checks how a notification request is turned into systemd timer text and a command line that
 * shows it. The quoting functions are tested alone first, then a request is written into a timer
 * unit and read back, and finally the built command is run against a private bus and the server's
 * record is compared with the request. Quotes, backslashes, percent and dollar signs and line
 * breaks recur because the layers give them different meanings.
 */
#include "NotificationServer.h"

#include "platform/foundation/ProcessRunner.h"
#include "platform/notify/ReminderUnits.h"

#include <gtest/gtest.h>

using namespace orvane::platform;
using namespace orvane::platform::notify;

TEST(ReminderUnits, TextsAreEscapedForGVariantAndForSystemd) {
    const std::vector<std::pair<std::string, std::string>> gvariant = {
        {"Ready to focus?", "'Ready to focus?'"},
        {"it's", "'it\\'s'"},
        {"back\\slash", "'back\\\\slash'"},
        {"line\nbreak\t", "'line\\u000abreak\\u0009'"},
        {"Grüße ☕ \"q\"", "'Grüße ☕ \"q\"'"},
        {"bad \xff byte", "'bad \xEF\xBF\xBD byte'"},  // invalid UTF-8 becomes U+FFFD
    };
    for (const auto& [text, literal] : gvariant) EXPECT_EQ(units::gvariantString(text), literal) << text;

    // systemd expands % and $ in a command line, so both are doubled to stay literal. A lone
    // semicolon would separate two commands, and an empty argument would vanish, unless quoted.
    const std::vector<std::pair<std::vector<std::string>, std::string>> exec = {
        {{"gdbus", "--session"}, "gdbus --session"},
        {{"a b"}, "\"a b\""},
        {{"100%"}, "\"100%%\""},
        {{"$HOME ${X}"}, "\"$$HOME $${X}\""},
        {{"say \"hi\""}, "\"say \\\"hi\\\"\""},
        {{"a\\b"}, "\"a\\\\b\""},
        {{"two\nlines"}, "\"two\\nlines\""},
        {{"'single'"}, "\"'single'\""},
        {{";"}, "\";\""},
        {{""}, "\"\""},
    };
    for (const auto& [argv, line] : exec) EXPECT_EQ(units::execStartLine(argv), line) << line;
}

TEST(ReminderUnits, TheTimerHoldsTheRequestAndAClampedCalendar) {
    NotificationRequest awkward{"kestrune.reminder.7", "It's 100% \"done\"\n$HOME", "Grüße \\ ☕", true,
                                WeeklyTrigger{7, 23, 59}};
    // Compares the whole request, so the texts, the flag and the trigger must all survive the
    // trip.
    EXPECT_EQ(units::requestFromTimer(units::timerUnit(awkward)), awkward);
    EXPECT_EQ(units::requestFromTimer("[Timer]\nOnCalendar=daily\n"), std::nullopt);

    // Each trigger field is pulled to its upper limit: weekday 9 becomes 7 (Saturday), hour 30
    // becomes 23, minute 75 becomes 59.
    NotificationRequest outOfRange{"kestrune.reminder.9", "t", "b", false, WeeklyTrigger{9, 30, 75}};
    auto timer = units::timerUnit(outOfRange);
    EXPECT_NE(timer.find("OnCalendar=Sat *-*-* 23:59:00"), std::string::npos) << timer;
    EXPECT_NE(units::timerUnit({"r", "t", "b", false, WeeklyTrigger{1, 0, 0}}).find("OnCalendar=Sun *-*-* 00:00:00"),
              std::string::npos);
}

// The service's command, run as it stands, shows exactly our texts (gdbus parses each argument
// as GVariant text).
TEST(ReminderUnits, TheNotifyCommandDeliversAwkwardTextsIntact) {
    orvane::testing::NotificationServer server;
    if (server.address().empty()) GTEST_SKIP() << "dbus-daemon cannot start a private bus";
    NotificationRequest awkward{"kestrune.reminder.3", "It's 100% \"done\" \\ $HOME\nnext ☕", "a'b\"c\\d\te", false,
                                WeeklyTrigger{3, 9, 0}};
    auto argv = units::notifyCommand(awkward, "Kestrune");
    ProcessRequest request;
    request.executable = argv.front();
    request.arguments.assign(argv.begin() + 1, argv.end());
    // Points the command at the private bus, so that this server receives the notification.
    request.environment = {"DBUS_SESSION_BUS_ADDRESS=" + server.address()};
    request.timeout = 30;
    SystemProcessRunner runner;
    auto result = runner.run(request);
    // Has to come before the success check, which a missing gdbus would otherwise fail.
    if (result.outcome == ProcessResult::Outcome::failedToStart) GTEST_SKIP() << "no gdbus";
    ASSERT_TRUE(result.succeeded()) << result.standardError;
    auto shown = server.shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].application, "Kestrune");
    EXPECT_EQ(shown[0].title, awkward.title);
    EXPECT_EQ(shown[0].body, awkward.body);
    EXPECT_EQ(shown[0].identifier, "kestrune.reminder.3");
    EXPECT_EQ(shown[0].desktopEntry, "orvane");
    EXPECT_EQ(shown[0].icon, notificationIcon());
    EXPECT_TRUE(shown[0].suppressesSound);
}
