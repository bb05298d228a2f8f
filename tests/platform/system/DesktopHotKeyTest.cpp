// The hot key the desktop delivers on Wayland sessions: the portal's global shortcuts (a stand-in
// of Plasma's portal on a private bus) and GNOME's custom keybindings (GNOME's own schemas in a
// key file), lent and given back as the desktop's other settings are.

#include "DesktopShellStandIns.h"

#include "platform/dbus/GSettingsAccess.h"
#include "platform/runloop/MainRunLoop.h"
#include "platform/system/DesktopHotKey.h"
#include "platform/system/SingleInstanceLock.h"
#include "support/AwaitedAnswer.h"
#include "support/DesktopStores.h"
#include "support/TempDirectory.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <fstream>

#include <atomic>
#include <thread>

namespace desktop_hot_key_test {

using namespace orvane;
using namespace orvane::platform;
using platform::dbus::SettingValue;
using platform::system::DesktopHotKey;
using Way = DesktopHotKey::Way;
namespace fs = std::filesystem;

namespace {

constexpr const char* mediaKeys = "org.gnome.settings-daemon.plugins.media-keys";
constexpr const char* custom = "org.gnome.settings-daemon.plugins.media-keys.custom-keybinding";
constexpr const char* customPath = "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/";
constexpr const char* ourPath = "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/orvane-quick-focus/";

struct HotKeyFixture : ::testing::Test {
    MainRunLoop loop;
    orvane::testing::TempDirectory home;
    orvane::testing::CompiledSchemas schemas{{mediaKeys, "org.gnome.desktop.wm.keybindings"}};
    fs::path keyfile = home / "keyfile";
    fs::path memory = home / "config" / "HotKey.json";
    int presses = 0;

    void SetUp() override {
        if (schemas.folder().empty()) GTEST_SKIP() << schemas.whyUnavailable();
    }
    dbus::GSettingsAccess::Options gsettings() const { return {schemas.folder(), keyfile}; }
    // What the desktop's settings hold now, read afresh.
    std::optional<SettingValue> value(const std::string& schema, const std::string& key, const std::string& path = {}) const {
        return dbus::GSettingsAccess(gsettings()).userValue(schema, key, path).value;
    }
    std::vector<std::string> bindings() const {
        auto list = value(mediaKeys, "custom-keybindings");
        return list ? list->asStrings().value_or(std::vector<std::string>{}) : std::vector<std::string>{};
    }
    // A custom binding of the user's.
    void usersBinding(const std::string& name, const std::string& accelerator) {
        dbus::GSettingsAccess access(gsettings());
        std::string path = std::string(customPath) + name + "/";
        access.write(custom, "name", SettingValue::string(name), path);
        access.write(custom, "command", SettingValue::string("xterm"), path);
        access.write(custom, "binding", SettingValue::string(accelerator), path);
        auto list = bindings();
        list.push_back(path);
        access.write(mediaKeys, "custom-keybindings", SettingValue::strings(list));
    }
    std::unique_ptr<DesktopHotKey> hotKey(const std::string& bus, const std::string& desktop = "ubuntu:GNOME") {
        DesktopHotKey::Options options;
        options.sessionBusAddress = bus;
        options.gsettings = gsettings();
        options.memoryFile = memory;
        options.currentDesktop = desktop;
        options.name = "ORVANE Quick Focus";
        options.shortcutID = "quick-focus";
        options.command = {"/opt/my apps/orvane's/orvane", "--quick-focus"};
        options.loop = &loop;
        return std::make_unique<DesktopHotKey>(display::HotKeyCombo::quickFocus(), options, [this] { ++presses; });
    }
    template <class T, class Ask> T await(Ask ask) {
        orvane::testing::AwaitedAnswer<T> answer;
        ask(answer.receiver());
        bool late = false;
        auto limit = loop.oneShot(30, [&] { late = true; });
        loop.runUntil([&] { return answer.has_value() || late; });
        EXPECT_TRUE(answer.has_value()) << "no answer";
        return answer.value_or(T{});
    }
    std::optional<Way> take(DesktopHotKey& key) {
        return await<std::optional<Way>>([&](auto done) { key.registerHotKey(done); });
    }
    void letGo(DesktopHotKey& key) {
        await<bool>([&](auto done) { key.unregister([done] { done(true); }); });
    }
    template <class F> bool spin(F done) {
        bool late = false;
        auto limit = loop.oneShot(10, [&] { late = true; });
        auto stir = loop.repeating(0.05, [] {});
        bool met = false;
        loop.runUntil([&] { return (met = done()) || late; });
        return met;
    }
};

std::vector<std::string> argvOf(const std::string& commandLine) {
    gint count = 0;
    gchar** argv = nullptr;
    std::vector<std::string> out;
    if (g_shell_parse_argv(commandLine.c_str(), &count, &argv, nullptr)) out.assign(argv, argv + count);
    g_strfreev(argv);
    return out;
}

} // namespace

// Without the portal's shortcuts (GNOME 43), a custom keybinding of its own, whose command starts
// the program with "--quick-focus"; given back at the end with the user's own bindings, old and
// new, left as they are.
TEST_F(HotKeyFixture, OnGnomeAKeybindingIsLentAndGivenBackLeavingTheUsersOwn) {
    usersBinding("custom0", "<Primary><Alt>t");
    auto key = hotKey("");
    ASSERT_EQ(take(*key), Way::gnomeKeybinding);
    EXPECT_EQ(bindings(), (std::vector<std::string>{std::string(customPath) + "custom0/", ourPath}));
    EXPECT_EQ(value(custom, "binding", ourPath), SettingValue::string("<Alt><Super>f"));
    EXPECT_EQ(value(custom, "name", ourPath), SettingValue::string("ORVANE Quick Focus"));
    auto command = value(custom, "command", ourPath);
    ASSERT_TRUE(command && command->asString());
    EXPECT_EQ(argvOf(*command->asString()), (std::vector<std::string>{"/opt/my apps/orvane's/orvane", "--quick-focus"}))
        << "the desktop splits the command as a shell would: each word arrives whole";
    EXPECT_TRUE(fs::exists(memory)) << "what the settings held is kept before they change";

    usersBinding("custom1", "<Super>e");  // added meanwhile
    letGo(*key);
    EXPECT_EQ(bindings(), (std::vector<std::string>{std::string(customPath) + "custom0/", std::string(customPath) + "custom1/"}));
    for (const char* k : {"name", "command", "binding"}) EXPECT_FALSE(value(custom, k, ourPath)) << k;
    EXPECT_FALSE(fs::exists(memory));

    // A list that was at its default goes back to it.
    dbus::GSettingsAccess(gsettings()).write(mediaKeys, "custom-keybindings", std::nullopt);
    ASSERT_EQ(take(*key), Way::gnomeKeybinding);
    letGo(*key);
    EXPECT_FALSE(value(mediaKeys, "custom-keybindings"));
}

// The user's own binding on the same keys, however it is spelled and wherever it is, stays theirs:
// the program takes none.
TEST_F(HotKeyFixture, OnGnomeTheUsersOwnBindingOnTheKeysIsLeftAlone) {
    struct Case {
        const char* accelerator;
        bool onTheKeys;
    };
    const Case cases[] = {
        {"<Super><Alt>f", true}, {"<Alt><Super>F", true}, {"<Mod4><Mod1>f", true},
        {"<Alt><Super><Shift>f", false}, {"<Super>f", false}, {"<Primary><Alt>f", false}, {"<Alt><Super>g", false},
    };
    for (const Case& c : cases) {
        fs::remove(keyfile);
        usersBinding("mine", c.accelerator);
        auto key = hotKey("");
        auto before = bindings();
        EXPECT_EQ(take(*key), c.onTheKeys ? std::nullopt : std::optional(Way::gnomeKeybinding)) << c.accelerator;
        if (c.onTheKeys) {
            EXPECT_EQ(bindings(), before) << c.accelerator;
        }
        letGo(*key);
        EXPECT_EQ(bindings(), before) << c.accelerator;
        EXPECT_EQ(value(custom, "binding", std::string(customPath) + "mine/"), SettingValue::string(c.accelerator));
    }
    // One of the desktop's own keys counts as the user's too.
    fs::remove(keyfile);
    dbus::GSettingsAccess(gsettings()).write("org.gnome.desktop.wm.keybindings", "toggle-fullscreen", SettingValue::strings({"<Super><Alt>f"}));
    auto key = hotKey("");
    EXPECT_EQ(take(*key), std::nullopt);
    EXPECT_TRUE(bindings().empty());
}

// A run that was killed left its binding lent and the memory of the list damaged: the next start
// neither gives back nor lends again (what the list held is not known), keeps the file aside and
// says so, naming it, for the program to tell the person; the binding stays until they act.
TEST_F(HotKeyFixture, ADamagedMemoryIsKeptAsideAndSaid) {
    usersBinding("custom0", "<Primary><Alt>t");
    auto key = hotKey("");
    std::vector<std::vector<std::string>> said;
    key->setOnUnusableLoans([&](std::vector<std::string> sentences) { said.push_back(std::move(sentences)); });
    ASSERT_EQ(take(*key), Way::gnomeKeybinding);
    ASSERT_EQ(said, std::vector<std::vector<std::string>>{{}}) << "nothing wrong: said as nothing";
    fs::copy_file(keyfile, home / "keyfile.killed");
    letGo(*key);
    key.reset();
    fs::copy_file(home / "keyfile.killed", keyfile, fs::copy_options::overwrite_existing);
    std::ofstream(memory) << R"({"gsettings:org.gnome.settings-daemon.plugins.media-keys:custom-keybindings": {"val)";
    const auto lent = bindings();

    auto next = hotKey("");
    said.clear();
    next->setOnUnusableLoans([&](std::vector<std::string> sentences) { said.push_back(std::move(sentences)); });
    EXPECT_EQ(take(*next), std::nullopt);
    ASSERT_EQ(said.size(), 1u);
    ASSERT_EQ(said[0].size(), 1u);
    EXPECT_NE(said[0][0].find(memory.string() + " cannot be used: it is not valid JSON."), std::string::npos) << said[0][0];
    EXPECT_NE(said[0][0].find("kept as " + memory.string() + ".damaged"), std::string::npos) << said[0][0];
    EXPECT_EQ(bindings(), lent) << "left as it is: what the list held is not known";
    letGo(*next);
    EXPECT_EQ(said.size(), 2u);
    EXPECT_EQ(said.back(), said[0]);
}

// A run that was killed leaves its binding lent: the next start gives it back before anything
// else, whether it takes the key again or not.
TEST_F(HotKeyFixture, AKilledRunsBindingIsGivenBackByTheNextStart) {
    usersBinding("custom0", "<Primary><Alt>t");
    auto key = hotKey("");
    ASSERT_EQ(take(*key), Way::gnomeKeybinding);
    // The state the kill leaves: the settings lent and the memory of them.
    fs::copy_file(keyfile, home / "keyfile.killed");
    fs::copy_file(memory, home / "memory.killed");
    letGo(*key);
    key.reset();
    fs::copy_file(home / "keyfile.killed", keyfile, fs::copy_options::overwrite_existing);
    fs::copy_file(home / "memory.killed", memory);
    ASSERT_EQ(bindings().size(), 2u);

    auto next = hotKey("");
    ASSERT_EQ(take(*next), Way::gnomeKeybinding);
    EXPECT_EQ(bindings(), (std::vector<std::string>{std::string(customPath) + "custom0/", ourPath})) << "lent once, not twice";
    letGo(*next);
    EXPECT_EQ(bindings(), (std::vector<std::string>{std::string(customPath) + "custom0/"}));

    // A start on a session that takes no binding only gives back.
    fs::copy_file(home / "keyfile.killed", keyfile, fs::copy_options::overwrite_existing);
    fs::copy_file(home / "memory.killed", memory);
    auto other = hotKey("", "XFCE");
    DesktopHotKey::Options memoryOnly;
    memoryOnly.memoryFile = memory;
    EXPECT_TRUE(DesktopHotKey::hasLeftovers(memoryOnly));
    await<bool>([&](auto done) { other->putBackLeftovers([done] { done(true); }); });
    EXPECT_EQ(bindings(), (std::vector<std::string>{std::string(customPath) + "custom0/"}));
    EXPECT_FALSE(value(custom, "binding", ourPath));
    EXPECT_FALSE(fs::exists(memory));
    EXPECT_EQ(take(*other), std::nullopt) << "no GNOME, no portal: no way";
}

// Where the portal offers global shortcuts (Plasma) the shortcut goes with the session's creation
// and its binding; each press the portal reports runs the action once; the session ends at the
// end. No GNOME keybinding is lent then, even on GNOME.
TEST_F(HotKeyFixture, ThePortalsShortcutComesFirstAndEachPressRunsTheActionOnce) {
    orvane::testing::ShortcutsPortalStandIn portal;
    ASSERT_FALSE(portal.address().empty()) << "dbus-daemon is needed";
    auto key = hotKey(portal.address());
    ASSERT_EQ(take(*key), Way::portal);
    auto sessions = portal.sessions();
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_EQ(sessions[0].created, (std::vector<std::string>{"quick-focus=ALT+LOGO+f"}));
    EXPECT_EQ(sessions[0].bound, (std::vector<std::string>{"quick-focus=ALT+LOGO+f"}));
    EXPECT_TRUE(bindings().empty());

    portal.press("quick-focus");
    portal.press("quick-focus");
    EXPECT_TRUE(spin([&] { return presses == 2; }));
    letGo(*key);
    EXPECT_TRUE(portal.sessions()[0].closed);
    // A press for the ended session reaches the program before the answer to a new one does.
    portal.press("quick-focus");
    ASSERT_EQ(take(*key), Way::portal);
    EXPECT_EQ(presses, 2) << "no press after the session ended";
    portal.press("quick-focus");
    EXPECT_TRUE(spin([&] { return presses == 3; }));
}

// A portal that refuses the session: GNOME's keybinding where it is GNOME, else nothing.
TEST_F(HotKeyFixture, APortalThatRefusesLeavesTheKeybinding) {
    orvane::testing::ShortcutsPortalStandIn portal(false);
    ASSERT_FALSE(portal.address().empty()) << "dbus-daemon is needed";
    EXPECT_EQ(take(*hotKey(portal.address(), "KDE")), std::nullopt);
    auto key = hotKey(portal.address());
    EXPECT_EQ(take(*key), Way::gnomeKeybinding);
}

// GNOME's portal answers late (it starts on demand) and refuses the shortcuts: the binding is in
// the user's list before the portal is first asked, so the key works from the program's start.
// Where the portal does take the shortcut, the binding goes back.
TEST_F(HotKeyFixture, OnGnomeTheKeybindingIsLentBeforeThePortalIsAsked) {
    for (bool opens : {false, true}) {
        fs::remove(keyfile);
        orvane::testing::ShortcutsPortalStandIn portal(opens);
        ASSERT_FALSE(portal.address().empty()) << "dbus-daemon is needed";
        std::atomic<int> asked{0};
        std::atomic<bool> listedWhenAsked{false};
        portal.onAsked = [&] {
            if (asked++ > 0) return;
            auto listed = bindings();
            listedWhenAsked = std::find(listed.begin(), listed.end(), ourPath) != listed.end();
        };
        auto key = hotKey(portal.address());
        EXPECT_EQ(take(*key), opens ? std::optional(Way::portal) : std::optional(Way::gnomeKeybinding)) << opens;
        EXPECT_GT(asked, 0) << opens;
        EXPECT_TRUE(listedWhenAsked) << "the binding waited for the portal's answer";
        EXPECT_EQ(bindings().empty(), opens) << opens;
        letGo(*key);
        EXPECT_TRUE(bindings().empty());
        EXPECT_FALSE(fs::exists(memory));
    }
}

// The keybinding's command starts the program again; that start hands its request to the copy
// that holds the lock, which takes each once.
TEST(SingleInstanceHandOver, ALaterStartHandsItsRequestToTheCopyThatRuns) {
    orvane::testing::TempDirectory folder;
    MainRunLoop loop;
    EXPECT_FALSE(system::SingleInstanceLock::handOver("Kestrune", folder.path(), "quick-focus", 0.5)) << "nobody runs";
    auto attempt = system::SingleInstanceLock::acquire("Kestrune", folder.path());
    ASSERT_EQ(attempt.result, system::SingleInstanceLock::Result::acquired);
    std::vector<std::string> requests;
    ASSERT_TRUE(attempt.lock->listen(loop, [&](const std::string& request) { requests.push_back(request); }));

    // The later start waits for the answer while the running copy's loop turns.
    std::atomic<int> taken{0};
    std::thread later([&] {
        for (int i = 0; i < 2; ++i) taken += system::SingleInstanceLock::handOver("Kestrune", folder.path(), "quick-focus", 10);
    });
    bool late = false;
    auto limit = loop.oneShot(20, [&] { late = true; });
    auto stir = loop.repeating(0.02, [] {});
    loop.runUntil([&] { return taken == 2 || late; });
    later.join();
    EXPECT_EQ(taken, 2);
    EXPECT_EQ(requests, (std::vector<std::string>{"quick-focus", "quick-focus"}));
    EXPECT_FALSE(system::SingleInstanceLock::handOver("Kestrune", folder.path(), "two\nlines", 0.5));

    attempt.lock.reset();
    EXPECT_FALSE(fs::exists(folder / "Kestrune.socket")) << "the socket goes with the lock";
    EXPECT_FALSE(system::SingleInstanceLock::handOver("Kestrune", folder.path(), "quick-focus", 0.5));
}

} // namespace desktop_hot_key_test
