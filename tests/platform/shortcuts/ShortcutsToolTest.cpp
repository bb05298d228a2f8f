// The shortcuts tool as the program runs it: the built executable, with a private configuration
// and runtime folder.

#include "InhibitingServer.h"

#include "platform/dbus/Bus.h"
#include "platform/dbus/XfconfClient.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/ProcessRunner.h"
#include "platform/shortcuts/DoNotDisturb.h"
#include "platform/shortcuts/ShortcutFolder.h"
#include "support/DesktopStores.h"
#include "support/TempDirectory.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <gio/gio.h>

#include <fstream>
#include <functional>
#include <memory>
#include <sys/stat.h>

using namespace orvane;
using platform::ProcessRequest;
using platform::ProcessResult;
using platform::dbus::SettingValue;
namespace shortcuts = platform::shortcuts;
namespace fs = std::filesystem;

namespace {

const char* focusDocument = R"({"format": "orvane-shortcut", "action": "doNotDisturb"})";

struct ToolFixture : ::testing::Test {
    orvane::testing::TempDirectory config;
    orvane::testing::TempDirectory runtime;
    orvane::testing::TempDirectory scratch;
    // Nothing of the desktop the tests run in may leak into the tool.
    std::vector<std::string> environment{"XDG_CURRENT_DESKTOP=", "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent"};
    std::string runtimeFolder = runtime.path().string();

    fs::path folder() const { return config / "Kestrune" / "Shortcuts"; }

    ProcessRequest toolRequest(std::vector<std::string> arguments) const {
        ProcessRequest request;
        request.executable = (orvane::test::resourceDirectory() / "../../bin/orvane-shortcuts").lexically_normal();
        request.arguments = std::move(arguments);
        request.environment = environment;
        request.environment.push_back("XDG_CONFIG_HOME=" + config.path().string());
        request.environment.push_back("XDG_RUNTIME_DIR=" + runtimeFolder);
        request.timeout = 20;
        return request;
    }
    ProcessResult tool(std::vector<std::string> arguments) const { return platform::SystemProcessRunner().run(toolRequest(std::move(arguments))); }
    static int status(const ProcessResult& result) {
        return result.outcome == ProcessResult::Outcome::exited ? result.exitCode : -1;
    }
    int run(const std::string& name, std::optional<std::string> input = std::nullopt) const {
        std::vector<std::string> arguments{"run", name};
        if (input) {
            arguments.push_back("--input-path");
            arguments.push_back(scratch.write("input.txt", *input).string());
        }
        return status(tool(arguments));
    }
    ProcessResult runFocus(const std::string& input, double limit = 20) const {
        ProcessRequest request = toolRequest({"run", "ORVANE Focus", "--input-path", scratch.write("input.txt", input).string()});
        request.timeout = limit;
        return platform::SystemProcessRunner().run(request);
    }
    int addFocusShortcut() const { return status(tool({"add", scratch.write("ORVANE Focus.shortcut", focusDocument)})); }
    fs::path savedSettings() const { return config / "Kestrune" / "SavedDesktopSettings" / "DoNotDisturb.json"; }

    fs::path script(const std::string& name, const std::string& body) const {
        fs::path path = folder() / name;
        fs::create_directories(folder());
        std::ofstream(path) << "#!/bin/sh\n" << body;
        fs::permissions(path, fs::perms::owner_all);
        return path;
    }
};

// Xfce's settings store on a private bus, with xfce4-notifyd's Do Not Disturb read through it.
struct XfconfSession {
    orvane::testing::XfconfService service;
    GDBusConnection* bus = service.address().empty() ? nullptr
                                                     : platform::dbus::connectBus(service.address(), platform::dbus::BusType::session);
    std::unique_ptr<platform::dbus::XfconfClient> client = bus ? std::make_unique<platform::dbus::XfconfClient>(bus) : nullptr;
    ~XfconfSession() {
        client.reset();
        if (bus) g_object_unref(bus);
    }
    platform::dbus::DesktopSetting::Reading doNotDisturb() const { return client->property("xfce4-notifyd", "/do-not-disturb"); }
    bool setDoNotDisturb(const SettingValue& value) const { return client->setProperty("xfce4-notifyd", "/do-not-disturb", value); }
};

} // namespace

TEST_F(ToolFixture, ListAddAndRunWorkTogether) {
    ProcessResult empty = tool({"list"});
    EXPECT_EQ(status(empty), 0);
    EXPECT_EQ(empty.standardOutput, "");

    script("Say Hello", "cat > received\n");
    script("Fails", "exit 3\n");
    script(".hidden", "touch ran-hidden\n");
    script("-dash", "touch ran-dash\n");
    script("Line\nBreak", "true\n");
    script(" Padded", "true\n");
    scratch.write("notes.txt", "text");
    fs::copy_file(scratch / "notes.txt", folder() / "notes.txt");
    std::ofstream(folder() / "Other.shortcut") << R"({"format": "orvane-shortcut", "action": "somethingElse"})";
    fs::create_directories(folder() / "Subfolder");

    EXPECT_EQ(addFocusShortcut(), 0);
    struct stat info {};
    ASSERT_EQ(::stat((folder() / "ORVANE Focus.shortcut").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    ProcessResult listed = tool({"list"});
    EXPECT_EQ(status(listed), 0);
    EXPECT_EQ(listed.standardOutput, "Fails\nORVANE Focus\nSay Hello\n");

    EXPECT_EQ(run("Say Hello", "on"), 0);
    EXPECT_EQ(platform::paths::readFile(folder() / "received"), "on");
    EXPECT_EQ(run("Fails"), 3);
    EXPECT_EQ(run("Missing"), 1);
    EXPECT_EQ(run(".hidden"), 1);
    EXPECT_EQ(run("Say"), 1);

    // Names that read as options or paths are refused before anything is looked up.
    for (const char* refused : {"-dash", "-x", "../Kestrune/Shortcuts/Say Hello", "Say/Hello", ".", ".."})
        EXPECT_EQ(run(refused, "on"), 2) << refused;
    EXPECT_FALSE(fs::exists(folder() / "ran-dash"));
    EXPECT_FALSE(fs::exists(folder() / "ran-hidden"));
    EXPECT_EQ(status(tool({"run"})), 2);
    EXPECT_EQ(status(tool({"fly"})), 2);
}

TEST_F(ToolFixture, AddTakesOnlyShortcutDocuments) {
    scratch.write("Notes.shortcut", "not json");
    scratch.write("Focus.txt", focusDocument);
    fs::create_symlink(scratch.write("real.shortcut", focusDocument), scratch / "Linked.shortcut");
    for (const char* refused : {"Notes.shortcut", "Focus.txt", "Linked.shortcut", "Absent.shortcut"})
        EXPECT_EQ(status(tool({"add", (scratch / refused).string()})), 1) << refused;
    EXPECT_EQ(tool({"list"}).standardOutput, "");

    // Adding again replaces the copy, through a link at the target never written through.
    EXPECT_EQ(addFocusShortcut(), 0);
    fs::path outside = scratch.write("outside.txt", "keep");
    fs::remove(folder() / "ORVANE Focus.shortcut");
    fs::create_symlink(outside, folder() / "ORVANE Focus.shortcut");
    EXPECT_EQ(addFocusShortcut(), 0);
    EXPECT_EQ(platform::paths::readFile(outside), "keep");
    EXPECT_FALSE(fs::is_symlink(folder() / "ORVANE Focus.shortcut"));
    EXPECT_EQ(tool({"list"}).standardOutput, "ORVANE Focus\n");
}

// An escape sequence in a name would act on the terminal that shows the listing or a message, and
// on the settings list: such names are neither listed nor run, and messages show them escaped.
TEST_F(ToolFixture, NamesWithControlCharactersAreRefused) {
    script("Plain", "true\n");
    const std::string names[] = {"Red \x1b[31mAlert", "Title\x1b]0;pwned\x07", "Tab\there", "Bell\x07",
                                 "CSI \xc2\x9b" "2J", "Raw \x9b" "2J", "Delete\x7f"};
    for (const auto& name : names) script(name, "touch ran\n");
    scratch.write("Red \x1b[31mFocus.shortcut", focusDocument);

    EXPECT_EQ(tool({"list"}).standardOutput, "Plain\n");
    std::vector<ProcessResult> runs;
    for (const auto& name : names) runs.push_back(tool({"run", name}));
    for (std::size_t i = 0; i < runs.size(); ++i) {
        EXPECT_EQ(status(runs[i]), 2) << platform::shortcuts::printable(names[i]);
        // One line, with nothing for the terminal to act on.
        const std::string_view message = runs[i].standardError;
        EXPECT_TRUE(message.ends_with('\n') && !platform::shortcuts::hasControlCharacters(message.substr(0, message.size() - 1)))
            << message;
    }
    EXPECT_FALSE(fs::exists(folder() / "ran"));
    EXPECT_EQ(runs[0].standardError, "orvane-shortcuts: \"Red \\x1B[31mAlert\" cannot be a shortcut's name\n");

    ProcessResult added = tool({"add", (scratch / "Red \x1b[31mFocus.shortcut").string()});
    EXPECT_EQ(status(added), 1);
    EXPECT_EQ(added.standardError, "orvane-shortcuts: Red \\x1B[31mFocus.shortcut: not a name a shortcut can have\n");
}

// The shortcut is started with argv, never through a shell, so nothing in its name is run.
TEST_F(ToolFixture, AShortcutRunsWithoutAShell) {
    std::string name = "Work $(touch pwned); touch pwned2 `touch pwned3`";
    script(name, "cat > received\n");
    EXPECT_EQ(run(name, "off"), 0);
    EXPECT_EQ(platform::paths::readFile(folder() / "received"), "off");
    for (const char* file : {"pwned", "pwned2", "pwned3"}) EXPECT_FALSE(fs::exists(folder() / file)) << file;
}

TEST_F(ToolFixture, TheFocusActionNeedsOnOrOffAndAWayToSwitch) {
    ASSERT_EQ(addFocusShortcut(), 0);
    for (const char* input : {"ON", "on\n", "", "maybe"}) EXPECT_EQ(run("ORVANE Focus", std::string(input)), 1) << input;
    EXPECT_EQ(run("ORVANE Focus"), 1);
    // Neither GNOME's banners nor a notification server: nothing can switch.
    EXPECT_EQ(run("ORVANE Focus", "on"), 1);
    EXPECT_EQ(run("ORVANE Focus", "off"), 1);

    // A notification server that offers no inhibition, or no runtime folder to hold one from.
    orvane::testing::InhibitingServer plain(false);
    if (plain.address().empty()) GTEST_SKIP() << "dbus-daemon is not available";
    environment = {"XDG_CURRENT_DESKTOP=XFCE", "DBUS_SESSION_BUS_ADDRESS=" + plain.address()};
    EXPECT_EQ(run("ORVANE Focus", "on"), 1);
    EXPECT_EQ(run("ORVANE Focus", "off"), 1);
    orvane::testing::InhibitingServer inhibiting;
    environment = {"XDG_CURRENT_DESKTOP=XFCE", "DBUS_SESSION_BUS_ADDRESS=" + inhibiting.address()};
    runtimeFolder = "";
    EXPECT_EQ(run("ORVANE Focus", "on"), 1);
    EXPECT_EQ(inhibiting.inhibitCalls(), 0);
}

TEST_F(ToolFixture, OnGnomeTheBannerSettingIsSwitched) {
    orvane::testing::TempDirectory schemas;
    schemas.write("org.gnome.desktop.notifications.gschema.xml", R"(<?xml version="1.0"?>
<schemalist>
  <schema id="org.gnome.desktop.notifications" path="/org/gnome/desktop/notifications/">
    <key name="show-banners" type="b"><default>true</default></key>
  </schema>
</schemalist>
)");
    ProcessRequest compile;
    compile.executable = "glib-compile-schemas";
    compile.arguments = {schemas.path().string()};
    if (!platform::SystemProcessRunner().run(compile).succeeded()) GTEST_SKIP() << "glib-compile-schemas is missing";

    environment = {"XDG_CURRENT_DESKTOP=ubuntu:GNOME", "GSETTINGS_BACKEND=keyfile",
                   "GSETTINGS_SCHEMA_DIR=" + schemas.path().string(), "XDG_DATA_DIRS=" + scratch.path().string(),
                   "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent"};
    auto showBanners = [&] {
        ProcessRequest get;
        get.executable = "gsettings";
        get.arguments = {"get", "org.gnome.desktop.notifications", "show-banners"};
        get.environment = environment;
        get.environment.push_back("XDG_CONFIG_HOME=" + config.path().string());
        return platform::SystemProcessRunner().run(get).standardOutput;
    };
    ASSERT_EQ(addFocusShortcut(), 0);
    EXPECT_EQ(showBanners(), "true\n");
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(run("ORVANE Focus", "on"), 0);
        EXPECT_EQ(showBanners(), "false\n");
    }
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(run("ORVANE Focus", "off"), 0);
        EXPECT_EQ(showBanners(), "true\n");
    }
}

TEST_F(ToolFixture, ElsewhereANotificationInhibitionIsHeldUntilOff) {
    orvane::testing::InhibitingServer server;
    if (server.address().empty()) GTEST_SKIP() << "dbus-daemon is not available";
    environment = {"XDG_CURRENT_DESKTOP=XFCE", "DBUS_SESSION_BUS_ADDRESS=" + server.address()};
    ASSERT_EQ(addFocusShortcut(), 0);

    // The inhibition outlives the run that asked for it, and a second on changes nothing.
    EXPECT_EQ(run("ORVANE Focus", "on"), 0);
    EXPECT_EQ(server.activeInhibitions(), 1);
    EXPECT_EQ(run("ORVANE Focus", "on"), 0);
    EXPECT_EQ(server.activeInhibitions(), 1);
    EXPECT_EQ(server.inhibitCalls(), 1);
    struct stat info {};
    ASSERT_EQ(::lstat((runtime / "orvane-shortcuts").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    EXPECT_EQ(run("ORVANE Focus", "off"), 0);
    EXPECT_EQ(server.activeInhibitions(), 0);
    EXPECT_EQ(run("ORVANE Focus", "off"), 0);

    // Straight back on: the holder that left does not count as a live one.
    EXPECT_EQ(run("ORVANE Focus", "on"), 0);
    EXPECT_EQ(server.activeInhibitions(), 1);
    EXPECT_EQ(run("ORVANE Focus", "off"), 0);
    EXPECT_EQ(server.activeInhibitions(), 0);
    EXPECT_EQ(server.inhibitCalls(), 2);
}

// A runtime folder that is not private is not trusted with the holder's lock and socket.
TEST_F(ToolFixture, AnUnsafeHolderFolderIsRefused) {
    orvane::testing::InhibitingServer server;
    if (server.address().empty()) GTEST_SKIP() << "dbus-daemon is not available";
    environment = {"XDG_CURRENT_DESKTOP=XFCE", "DBUS_SESSION_BUS_ADDRESS=" + server.address()};
    ASSERT_EQ(addFocusShortcut(), 0);
    fs::create_directories(scratch / "elsewhere");
    fs::create_directory_symlink(scratch / "elsewhere", runtime / "orvane-shortcuts");
    EXPECT_EQ(run("ORVANE Focus", "on"), 1);
    fs::remove(runtime / "orvane-shortcuts");
    fs::create_directory(runtime / "orvane-shortcuts");
    fs::permissions(runtime / "orvane-shortcuts", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    EXPECT_EQ(run("ORVANE Focus", "on"), 1);
    EXPECT_EQ(server.activeInhibitions(), 0);
}

// On Xfce the switch is xfce4-notifyd's own Do Not Disturb (xfconf), and "off" puts back what the
// user had: unset, false, or a value of another type, exactly. A change the user makes meanwhile
// stands, and the desktop named at "off" does not matter: what "on" borrowed is given back.
TEST_F(ToolFixture, OnXfceNotifydsOwnSettingIsSwitchedAndPutBack) {
    XfconfSession xfce;
    if (xfce.service.address().empty()) GTEST_SKIP() << xfce.service.whyUnavailable();
    ASSERT_TRUE(xfce.client);
    environment = {"XDG_CURRENT_DESKTOP=XFCE", "DBUS_SESSION_BUS_ADDRESS=" + xfce.service.address()};
    ASSERT_EQ(addFocusShortcut(), 0);
    auto dnd = [&] { return xfce.doNotDisturb(); };
    auto set = [&](const char* text) { ASSERT_TRUE(xfce.setDoNotDisturb(*SettingValue::parse(text))); };

    EXPECT_EQ(status(tool({"focus-available"})), 0);
    ASSERT_TRUE(dnd().ok);
    ASSERT_FALSE(dnd().value);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(run("ORVANE Focus", "on"), 0);
        EXPECT_EQ(dnd().value, SettingValue::boolean(true));
    }
    // Kept on disk while it is on, so that a later run puts it back whatever happened between.
    EXPECT_TRUE(fs::exists(savedSettings()));
    EXPECT_EQ(run("ORVANE Focus", "off"), 0);
    EXPECT_TRUE(dnd().ok);
    EXPECT_FALSE(dnd().value);
    EXPECT_EQ(run("ORVANE Focus", "off"), 0);
    EXPECT_FALSE(fs::exists(savedSettings()));

    set("false");
    EXPECT_EQ(run("ORVANE Focus", "on"), 0);
    EXPECT_EQ(dnd().value, SettingValue::boolean(true));
    EXPECT_EQ(run("ORVANE Focus", "off"), 0);
    EXPECT_EQ(dnd().value, SettingValue::boolean(false));
    // A value of another type could never be put back where a boolean belongs: it stays.
    for (const char* own : {"'quiet'", "uint32 7"}) {
        set(own);
        ProcessResult on = runFocus("on");
        EXPECT_EQ(status(on), shortcuts::explainedFailureStatus);
        EXPECT_NE(on.standardError.find("holds a"), std::string::npos) << on.standardError;
        EXPECT_EQ(dnd().value, SettingValue::parse(own)) << own;
        EXPECT_FALSE(fs::exists(savedSettings()));
    }

    // The user turns it off during the session: off leaves their choice.
    set("true");
    EXPECT_EQ(run("ORVANE Focus", "on"), 0);
    set("false");
    EXPECT_EQ(run("ORVANE Focus", "off"), 0);
    EXPECT_EQ(dnd().value, SettingValue::boolean(false));

    // On under Xfce, off wherever: what was borrowed comes back.
    set("false");
    EXPECT_EQ(run("ORVANE Focus", "on"), 0);
    environment = {"XDG_CURRENT_DESKTOP=", "DBUS_SESSION_BUS_ADDRESS=" + xfce.service.address()};
    EXPECT_EQ(status(tool({"focus-available"})), 1);
    EXPECT_EQ(run("ORVANE Focus", "off"), 0);
    EXPECT_EQ(dnd().value, SettingValue::boolean(false));
}

// A file of saved settings that is there but cannot be used, against xfce4-notifyd's setting in
// a real xfconfd: it is never read as "nothing borrowed" nor replaced by a new loan. The person had
// false; after "on" and the damage, neither "on" nor "off" changes the setting again, each exits
// non-zero naming the file and why, within its time limit, and the file is kept aside. Entry by
// entry, what can be given back is.
TEST_F(ToolFixture, ADamagedFileOfSavedSettingsIsNeverTakenForNothingBorrowed) {
    XfconfSession xfce;
    if (xfce.service.address().empty()) GTEST_SKIP() << xfce.service.whyUnavailable();
    ASSERT_TRUE(xfce.client);
    environment = {"XDG_CURRENT_DESKTOP=XFCE", "DBUS_SESSION_BUS_ADDRESS=" + xfce.service.address()};
    ASSERT_EQ(addFocusShortcut(), 0);
    auto dnd = [&] { return xfce.doNotDisturb().value; };
    const fs::path file = savedSettings(), aside = fs::path(file.string() + ".damaged");
    const std::string key = "xfconf:xfce4-notifyd:/do-not-disturb";
    auto write = [&](const std::string& text) { std::ofstream(file, std::ios::binary) << text; };
    struct Case {
        const char* kind;
        std::function<void()> damage;
        const char* reason;
    };
    const Case cases[] = {
        {"invalid JSON", [&] { write("{\"" + key + "\": {\"value\": "); }, "is not valid JSON"},
        {"empty", [&] { write(""); }, "is empty"},
        {"NULs", [&] { write(std::string(300, '\0')); }, "is not valid JSON"},
        {"an array", [&] { write("[{\"value\": \"false\"}]"); }, "holds an array, not saved settings"},
        {"an entry of the wrong type", [&] { write("{\"" + key + "\": [\"false\"]}"); }, "is an array, not a saved setting"},
        {"a value that is not text", [&] { write("{\"" + key + "\": {\"value\": false}}"); }, "has a value that is a boolean, not text"},
        {"a surrogate", [&] { write("{\"" + key + "\": {\"value\": \"'\\\\ud800'\"}}"); }, "has a value that is not a setting's value"},
        {"a value of another type", [&] { write("{\"" + key + "\": {\"value\": \"'no'\"}}"); }, "holds a text where the setting holds a boolean"},
        {"mode 000", [&] { fs::permissions(file, fs::perms::none); }, "cannot be opened (Permission denied)"},
        {"a link to nothing", [&] { fs::remove(file); fs::create_symlink(scratch / "gone.json", file); }, "is a link to nothing"},
        {"a folder", [&] { fs::remove(file); fs::create_directory(file); }, "is a folder, not a file"},
        {"a loop of links", [&] { fs::remove(file); fs::create_symlink(file, file); }, "is a loop of links"},
        {"a link elsewhere", [&] {
             fs::remove(file);
             fs::create_symlink(scratch.write("hosts", "127.0.0.1 localhost\n"), file);
         }, "is not valid JSON"},
        {"a named pipe", [&] { fs::remove(file); ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }, "is a named pipe, not a file"},
        {"/dev/zero", [&] { fs::remove(file); fs::create_symlink("/dev/zero", file); }, "is a device, not a file"},
        {"huge", [&] { write("{\"" + key + "\": {\"value\": \"false\"}, \"pad\": {\"value\": \"'" + std::string(3 << 20, 'x') + "'\"}}"); },
         "is larger than 1 MB"},
    };
    auto quick = [&](const std::string& input) {
        auto result = runFocus(input, 10);
        EXPECT_EQ(result.outcome, ProcessResult::Outcome::exited) << "the tool did not end within 10 s";
        return result;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // The super-user reads a file of mode 000 all the same.
        if (std::string_view(c.kind) == "mode 000" && ::geteuid() == 0) continue;
        ASSERT_TRUE(xfce.setDoNotDisturb(SettingValue::boolean(false)));
        ASSERT_EQ(status(quick("on")), 0);
        ASSERT_EQ(dnd(), SettingValue::boolean(true));
        c.damage();
        ProcessResult off = quick("off");
        EXPECT_EQ(status(off), shortcuts::explainedFailureStatus);
        EXPECT_NE(off.standardError.find(" cannot be used: it " + std::string(c.reason)), std::string::npos) << off.standardError;
        // Found aside by the runs that follow.
        for (const char* input : {"on", "off"}) {
            ProcessResult result = quick(input);
            EXPECT_EQ(status(result), shortcuts::explainedFailureStatus) << input;
            EXPECT_NE(result.standardError.find(" cannot be used: it "), std::string::npos) << input << ": " << result.standardError;
            EXPECT_NE(result.standardError.find(aside.string()), std::string::npos) << input << ": " << result.standardError;
            EXPECT_EQ(dnd(), SettingValue::boolean(true)) << input;
        }
        EXPECT_FALSE(fs::exists(fs::symlink_status(file)));
        EXPECT_TRUE(fs::exists(fs::symlink_status(aside)));
        // The person puts their setting right and removes the file.
        std::error_code ignored;
        if (!fs::is_symlink(aside)) fs::permissions(aside, fs::perms::owner_all, ignored);
        fs::remove_all(aside);
    }
    EXPECT_EQ(platform::paths::readFile(scratch / "hosts"), "127.0.0.1 localhost\n");
    // Then all is as before.
    ASSERT_TRUE(xfce.setDoNotDisturb(SettingValue::boolean(false)));
    EXPECT_EQ(status(quick("on")), 0);
    EXPECT_EQ(status(quick("off")), 0);
    EXPECT_EQ(dnd(), SettingValue::boolean(false));
    EXPECT_FALSE(fs::exists(fs::symlink_status(file)));

    // Entry by entry: the usable loan is given back, the other one named.
    ASSERT_EQ(status(quick("on")), 0);
    std::string saved = platform::paths::readFile(file).value_or("");
    ASSERT_NE(saved.rfind('}'), std::string::npos) << saved;
    write(saved.substr(0, saved.rfind('}')) + ", \"gsettings:org.mate.NotificationDaemon:do-not-disturb\": 12}");
    ProcessResult off = quick("off");
    EXPECT_EQ(status(off), shortcuts::explainedFailureStatus);
    EXPECT_NE(off.standardError.find("The saved value of gsettings:org.mate.NotificationDaemon:do-not-disturb in " + file.string()),
              std::string::npos) << off.standardError;
    EXPECT_EQ(dnd(), SettingValue::boolean(false));
    EXPECT_FALSE(fs::exists(file));
}

// On MATE the switch is the notification daemon's own do-not-disturb key, against the real
// schema; a key at its default goes back to its default.
TEST_F(ToolFixture, OnMateTheNotificationDaemonsSettingIsSwitchedAndPutBack) {
    orvane::testing::CompiledSchemas schemas({"org.mate.NotificationDaemon"});
    if (schemas.folder().empty()) GTEST_SKIP() << schemas.whyUnavailable();
    environment = {"XDG_CURRENT_DESKTOP=MATE", "GSETTINGS_BACKEND=keyfile", "GSETTINGS_SCHEMA_DIR=" + schemas.folder().string(),
                   "XDG_DATA_DIRS=" + scratch.path().string(), "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent"};
    auto gsettings = [&](std::vector<std::string> arguments) {
        ProcessRequest request;
        request.executable = "gsettings";
        request.arguments = std::move(arguments);
        request.environment = environment;
        request.environment.push_back("XDG_CONFIG_HOME=" + config.path().string());
        return platform::SystemProcessRunner().run(request).standardOutput;
    };
    auto keyfile = [&] { return platform::paths::readFile(config / "glib-2.0" / "settings" / "keyfile").value_or(""); };
    ASSERT_EQ(addFocusShortcut(), 0);
    EXPECT_EQ(status(tool({"focus-available"})), 0);

    EXPECT_EQ(run("ORVANE Focus", "on"), 0);
    EXPECT_EQ(gsettings({"get", "org.mate.NotificationDaemon", "do-not-disturb"}), "true\n");
    EXPECT_EQ(run("ORVANE Focus", "off"), 0);
    EXPECT_EQ(gsettings({"get", "org.mate.NotificationDaemon", "do-not-disturb"}), "false\n");
    EXPECT_EQ(keyfile().find("do-not-disturb"), std::string::npos) << keyfile();

    // The user's own true stays true after a session, and stays written as theirs.
    gsettings({"set", "org.mate.NotificationDaemon", "do-not-disturb", "true"});
    EXPECT_EQ(run("ORVANE Focus", "on"), 0);
    EXPECT_EQ(run("ORVANE Focus", "off"), 0);
    EXPECT_EQ(gsettings({"get", "org.mate.NotificationDaemon", "do-not-disturb"}), "true\n");
    EXPECT_NE(keyfile().find("do-not-disturb=true"), std::string::npos) << keyfile();
}
