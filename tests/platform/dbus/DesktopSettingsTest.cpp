// The desktop settings the program borrows: values kept exactly, GSettings reached without
// aborts, xfconfd's properties, and the loans' memory on disk.

#include "platform/dbus/Bus.h"
#include "platform/dbus/GSettingsAccess.h"
#include "platform/dbus/SettingLoans.h"
#include "platform/dbus/XfconfClient.h"
#include "platform/foundation/Paths.h"
#include "support/DesktopStores.h"
#include "support/TempDirectory.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <chrono>
#include <set>

namespace desktop_settings_test {

using namespace orvane;
using platform::dbus::DesktopSetting;
using platform::dbus::GSettingsAccess;
using platform::dbus::SettingLoans;
using platform::dbus::SettingValue;
namespace fs = std::filesystem;

namespace {

// A setting held in memory, which can be told to fail.
struct HeldSetting final : DesktopSetting {
    // Empty means the setting is unset, which is a different answer from one that could not be
    // read.
    std::optional<SettingValue> value;
    // When false, read() gives back a default Reading that carries no value, even though value
    // still holds one, so a test can check afterwards that it was left alone.
    bool readable = true;
    bool writable = true;
    // Counts accepted writes only. A write of the same value also counts, so a test can tell "not
    // written" from "written with what was already there".
    int writes = 0;
    Reading read() override { return readable ? Reading{.ok = true, .value = value} : Reading{}; }
    // A refused write returns before it touches the count or the value. An accepted empty optional
    // clears the setting, which is how an unset state is put back.
    bool write(const std::optional<SettingValue>& v) override {
        if (!writable) return false;
        ++writes;
        value = v;
        return true;
    }
};

// Each key exercises a different check: flag has a plain type, style takes only the nicks zoom and
// spanned, and count takes 0 to 10, so 10 is accepted and 11 refused. The defaults let a test tell
// an unset key from one the user has set.
const char* testSchema = R"(<?xml version="1.0"?>
<schemalist>
  <enum id="org.orvane.test.style"><value nick="zoom" value="1"/><value nick="spanned" value="2"/></enum>
  <schema id="org.orvane.test" path="/org/orvane/test/">
    <key name="flag" type="b"><default>false</default></key>
    <key name="picture" type="s"><default>'/usr/share/default.png'</default></key>
    <key name="style" enum="org.orvane.test.style"><default>'zoom'</default></key>
    <key name="count" type="i"><range min="0" max="10"/><default>3</default></key>
  </schema>
</schemalist>
)";

} // namespace

TEST(SettingValue, KeepsTheTypeOfWhatItHolds) {
    EXPECT_EQ(SettingValue::boolean(true).text(), "true");
    EXPECT_EQ(SettingValue::int32(5).text(), "5");
    // The text is GVariant's notation, which changes to double quotes when the string itself
    // contains an apostrophe.
    EXPECT_EQ(SettingValue::string("it's")->text(), "\"it's\"");
    // Each text is parsed, printed and parsed again, and the two values must be equal. A printer
    // that dropped the type would fail here: "uint32 5" printed as "5" would come back as an
    // int32.
    for (const char* text : {"uint32 5", "int64 -2", "@as ['a', 'b']", "<'wrapped'>", "byte 0x07", "1.5"}) {
        auto value = SettingValue::parse(text);
        ASSERT_TRUE(value) << text;
        EXPECT_EQ(SettingValue::parse(value->text()), value) << text;
    }
    // The number is the same but the type is not, so the values differ. Later checks on stored
    // types rely on this strict comparison.
    EXPECT_NE(SettingValue::parse("uint32 5"), SettingValue::int32(5));
    EXPECT_FALSE(SettingValue::parse("not a value"));
    // The byte 0xff cannot occur in UTF-8, which GVariant strings must be. This is why string()
    // can come back empty and is dereferenced by its callers, while boolean() and int32() are used
    // directly.
    EXPECT_FALSE(SettingValue::string("bad \xff byte"));
    EXPECT_EQ(SettingValue::parse("'/a b.png'")->asString(), "/a b.png");
    EXPECT_FALSE(SettingValue::parse("uint32 5")->asString());
    EXPECT_EQ(SettingValue::boolean(false).asBoolean(), false);
    // The accessors do not convert: a string that spells true is still a string.
    EXPECT_FALSE(SettingValue::parse("'true'")->asBoolean());
}

TEST(SettingLoans, RememberOnceOnDiskAndGiveBackUnlessTheUserChangedIt) {
    orvane::testing::TempDirectory folder;
    // The test never creates the "saved" folder, so the first lend has to make it.
    const fs::path file = folder / "saved" / "Loans.json";
    SettingLoans loans(file);
    HeldSetting setting;
    setting.value = SettingValue::parse("'mine.png'");
    // Tells giveBack whether the current value is still one that was lent. An unset value, or one
    // that is not a string, counts as the user's own.
    auto ours = [](const std::optional<SettingValue>& v) { return v && v->asString().value_or("").starts_with("forest"); };

    ASSERT_TRUE(loans.lend("k", setting, *SettingValue::string("forest-1.png")));
    // A second loan under the same key changes the setting but not the memory. If it remembered
    // again, forest-1.png would replace mine.png and the user's picture would be lost.
    ASSERT_TRUE(loans.lend("k", setting, *SettingValue::string("forest-2.png")));
    EXPECT_EQ(setting.value, SettingValue::string("forest-2.png"));
    // Another process (the next launch) finds what the user had.
    EXPECT_EQ(SettingLoans(file).remembered(), (std::map<std::string, std::optional<SettingValue>>{{"k", SettingValue::parse("'mine.png'")}}));
    EXPECT_EQ(loans.giveBack("k", setting, ours), SettingLoans::GiveBack::putBack);
    EXPECT_EQ(setting.value, SettingValue::parse("'mine.png'"));
    // The only remembered key has been given back, so the file goes too instead of staying behind
    // empty.
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(loans.giveBack("k", setting, ours), SettingLoans::GiveBack::nothingRemembered);

    // Unset before: unset after.
    setting.value.reset();
    // The memory now holds the key with an empty value. That differs from having no key, so
    // giveBack answers putBack rather than nothingRemembered and clears the setting.
    ASSERT_TRUE(loans.lend("k", setting, *SettingValue::string("forest-3.png")));
    EXPECT_EQ(loans.giveBack("k", setting, ours), SettingLoans::GiveBack::putBack);
    EXPECT_FALSE(setting.value);

    // The user's pick meanwhile stands.
    ASSERT_TRUE(loans.lend("k", setting, *SettingValue::string("forest-4.png")));
    setting.value = SettingValue::string("picked.png");
    int writes = setting.writes;
    EXPECT_EQ(loans.giveBack("k", setting, ours), SettingLoans::GiveBack::keptUsersChoice);
    EXPECT_EQ(setting.writes, writes);
    // The loan ends although nothing was written back. The next lend can therefore remember
    // picked.png, which the last giveBack below restores.
    EXPECT_FALSE(loans.isRemembered("k"));

    // What cannot be read is not changed; what cannot be put back stays remembered for later.
    setting.readable = false;
    // The old value is unknown, so it could not be given back later. The loan is refused before
    // the setting is written.
    EXPECT_FALSE(loans.lend("k", setting, *SettingValue::string("forest-5.png")));
    EXPECT_EQ(setting.value, SettingValue::string("picked.png"));
    setting.readable = true;
    ASSERT_TRUE(loans.lend("k", setting, *SettingValue::string("forest-5.png")));
    setting.writable = false;
    EXPECT_EQ(loans.giveBack("k", setting, ours), SettingLoans::GiveBack::failed);
    EXPECT_TRUE(loans.isRemembered("k"));
    setting.writable = true;
    EXPECT_EQ(loans.giveBack("k", setting, ours), SettingLoans::GiveBack::putBack);
    EXPECT_EQ(setting.value, SettingValue::string("picked.png"));

    // A memory that cannot be kept changes nothing.
    fs::create_directories(folder / "blocked");
    // Without the write permission, "inner" cannot be created below this folder, so the memory
    // file has nowhere to go.
    fs::permissions(folder / "blocked", fs::perms::owner_read | fs::perms::owner_exec);
    SettingLoans blocked(folder / "blocked" / "inner" / "Loans.json");
    // Root is not held back by permission bits, so the refusal can only be expected for other
    // users.
    if (::geteuid() != 0) {
        // The memory has to reach the disk before the setting is written. In the opposite order, a
        // failed save would leave forest-6.png in place with no record of picked.png.
        EXPECT_FALSE(blocked.lend("k", setting, *SettingValue::string("forest-6.png")));
        EXPECT_EQ(setting.value, SettingValue::string("picked.png"));
    }
    // A damaged memory holds nothing to put back.
    folder.write("damaged.json", "{\"k\": ");
    EXPECT_TRUE(SettingLoans(folder / "damaged.json").remembered().empty());
}

TEST(SettingLoans, KeysNameTheSettingsTheyCanReachAgain) {
    GSettingsAccess gsettings;
    EXPECT_TRUE(SettingLoans::settingFor(SettingLoans::gsettingsKey("org.a", "k"), nullptr, &gsettings));
    // The key is well formed, but no xfconf client is passed to reach it with.
    EXPECT_FALSE(SettingLoans::settingFor(SettingLoans::xfconfKey("xfce4-desktop", "/p"), nullptr, &gsettings));
    // These cover a prefix that is neither store's, a missing separator, an empty schema, an empty
    // key name and an empty text.
    for (const char* key : {"plasma:1:Image", "gsettings:", "gsettings:org.a", "gsettings::k", "gsettings:org.a:", ""})
        EXPECT_FALSE(SettingLoans::settingFor(key, nullptr, &gsettings)) << key;
}

// Unknown schemas and keys and values of the wrong type or range are answers, not aborts; a
// keyfile store is shared with other processes.
TEST(GSettingsAccess, ChecksBeforeItTouchesAndKeepsTheUsersValueApart) {
    orvane::testing::CompiledSchemas schemas({}, {testSchema});
    if (schemas.folder().empty()) GTEST_SKIP() << schemas.whyUnavailable();
    orvane::testing::TempDirectory store;
    const fs::path keyfile = store / "keyfile";
    // The test's own schema folder and keyfile keep these writes out of the settings of whoever
    // runs it.
    GSettingsAccess access({.schemaFolder = schemas.folder(), .keyfile = keyfile});

    EXPECT_FALSE(access.has("org.orvane.absent", "flag"));
    EXPECT_FALSE(access.has("org.orvane.test", "absent"));
    EXPECT_TRUE(access.has("org.orvane.test", "flag", "b"));
    EXPECT_FALSE(access.has("org.orvane.test", "flag", "s"));
    // Not ok means the question could not be answered. The picture key below is ok with no value,
    // meaning it exists but the user has not set it.
    EXPECT_FALSE(access.userValue("org.orvane.absent", "flag").ok);
    EXPECT_FALSE(access.value("org.orvane.test", "absent"));
    EXPECT_FALSE(access.write("org.orvane.absent", "flag", SettingValue::boolean(true)));

    auto user = access.userValue("org.orvane.test", "picture");
    EXPECT_TRUE(user.ok);
    EXPECT_FALSE(user.value);
    // value() falls back to the schema's default where userValue() stays empty. Lending needs the
    // second, or giving back would pin the default as if the user had chosen it.
    EXPECT_EQ(access.value("org.orvane.test", "picture"), SettingValue::string("/usr/share/default.png"));

    EXPECT_FALSE(access.write("org.orvane.test", "flag", *SettingValue::string("yes")));
    EXPECT_FALSE(access.write("org.orvane.test", "style", *SettingValue::string("tiled")));
    EXPECT_FALSE(access.write("org.orvane.test", "count", SettingValue::int32(11)));
    EXPECT_TRUE(access.write("org.orvane.test", "style", *SettingValue::string("spanned")));
    EXPECT_TRUE(access.write("org.orvane.test", "count", SettingValue::int32(10)));
    EXPECT_TRUE(access.write("org.orvane.test", "picture", *SettingValue::string("/tmp/forest.png")));
    EXPECT_EQ(access.userValue("org.orvane.test", "picture").value, SettingValue::string("/tmp/forest.png"));
    // The file is read directly after the writes, so they must have reached the disk by the time
    // write() returned.
    auto file = platform::paths::readFile(keyfile).value_or("");
    EXPECT_NE(file.find("[org/orvane/test]"), std::string::npos) << file;
    EXPECT_NE(file.find("picture='/tmp/forest.png'"), std::string::npos) << file;
    EXPECT_NE(file.find("style='spanned'"), std::string::npos) << file;

    // An empty value resets the key: its line leaves the keyfile, rather than the default being
    // written there.
    EXPECT_TRUE(access.write("org.orvane.test", "picture", std::nullopt));
    EXPECT_FALSE(access.userValue("org.orvane.test", "picture").value);
    EXPECT_EQ(platform::paths::readFile(keyfile).value_or("").find("picture="), std::string::npos);
}

// Xfce's own store, as the desktop runs it: started on demand by the bus.
TEST(XfconfClient, ReadsWritesResetsListsAndHearsChanges) {
    orvane::testing::XfconfService xfconf;
    if (xfconf.address().empty()) GTEST_SKIP() << xfconf.whyUnavailable();
    // Signals reach the context that is this thread's default when the watch starts.
    GMainContext* context = g_main_context_new();
    g_main_context_push_thread_default(context);
    {
        GDBusConnection* bus = platform::dbus::connectBus(xfconf.address(), platform::dbus::BusType::session);
        EXPECT_TRUE(bus);
        {
            platform::dbus::XfconfClient client(bus);
            EXPECT_TRUE(client.isAvailable());
            const std::string base = "/backdrop/screen0/monitorscreen";
            auto missing = client.property("xfce4-desktop", base + "/workspace0/last-image");
            EXPECT_TRUE(missing.ok);
            EXPECT_FALSE(missing.value);
            // The answer is an empty map, not an empty optional. The latter stands for a store
            // that could not be asked, as at the end of this test.
            EXPECT_EQ(client.allProperties("xfce4-desktop", base), (std::map<std::string, SettingValue>{}));

            // xfconfd announces a change some time after it answered it: the announcements of
            // these three are waited for, so that none reaches the watch below.
            std::set<std::string> announced;
            client.watch("xfce4-desktop", [&](const std::string& p, const std::optional<SettingValue>&) { announced.insert(p); });
            EXPECT_TRUE(client.isAvailable());  // the bus has the watch's match once xfconfd answers
            EXPECT_TRUE(client.setProperty("xfce4-desktop", base + "/workspace0/last-image", *SettingValue::string("/a.png")));
            EXPECT_TRUE(client.setProperty("xfce4-desktop", base + "/workspace0/image-style", SettingValue::int32(5)));
            // An unsigned number is stored here on purpose, to check below that the type survives
            // the trip through xfconfd.
            EXPECT_TRUE(client.setProperty("xfce4-desktop", base + "/workspace1/last-image", *SettingValue::parse("uint32 3")));
            const std::set<std::string> earlier{base + "/workspace0/last-image", base + "/workspace0/image-style",
                                                base + "/workspace1/last-image"};
            // The callback runs only while the context is iterated. Passing FALSE makes each
            // iteration return at once, so the clock is checked even when no signal arrives; a
            // blocking call could wait past the deadline.
            auto drained = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (announced != earlier && std::chrono::steady_clock::now() < drained) g_main_context_iteration(context, FALSE);
            EXPECT_EQ(announced, earlier);
            auto all = client.allProperties("xfce4-desktop", base);
            ASSERT_TRUE(all);
            EXPECT_EQ(all->size(), 3u);
            EXPECT_EQ(all->at(base + "/workspace1/last-image"), SettingValue::parse("uint32 3"));
            EXPECT_EQ(client.property("xfce4-desktop", base + "/workspace0/image-style").value, SettingValue::int32(5));

            // Another program's change reaches a watcher on this thread's context.
            std::vector<std::pair<std::string, std::optional<SettingValue>>> heard;
            client.watch("xfce4-desktop", [&](const std::string& p, const std::optional<SettingValue>& v) { heard.emplace_back(p, v); });
            // As with the first watch, this call waits for an answer, so the other program's
            // changes cannot come before the match is in place.
            EXPECT_TRUE(client.isAvailable());
            GDBusConnection* other = platform::dbus::connectBus(xfconf.address(), platform::dbus::BusType::session);
            platform::dbus::XfconfClient otherClient(other);
            EXPECT_TRUE(otherClient.setProperty("xfce4-desktop", base + "/workspace0/last-image", *SettingValue::string("/b.png")));
            EXPECT_TRUE(otherClient.resetProperty("xfce4-desktop", base + "/workspace1/last-image"));
            // The watch names xfce4-desktop, so this change on another channel must not be among
            // the two expected.
            EXPECT_TRUE(otherClient.setProperty("xfce4-panel", "/elsewhere", SettingValue::boolean(true)));
            auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (heard.size() < 2 && std::chrono::steady_clock::now() < deadline) g_main_context_iteration(context, FALSE);
            EXPECT_EQ(heard.size(), 2u);
            // After a timeout there may be fewer than two entries. Padding the list keeps the two
            // lookups below within bounds, so the test fails with a message instead of crashing.
            heard.resize(2);
            EXPECT_EQ(heard[0], std::make_pair(base + "/workspace0/last-image", SettingValue::string("/b.png")));
            // A reset is heard as the property's name with an empty value.
            EXPECT_EQ(heard[1], std::make_pair(base + "/workspace1/last-image", std::optional<SettingValue>()));
            // The callback writes into heard, which is destroyed before client because it was
            // declared later. Ending the watch here also keeps the resets below out of it.
            client.unwatch();
            g_object_unref(other);

            // The last argument extends the reset to everything below base, which itself holds no
            // value.
            EXPECT_TRUE(client.resetProperty("xfce4-desktop", base, true));
            // Resetting what is already gone succeeds too, so a clean-up can be repeated.
            EXPECT_TRUE(client.resetProperty("xfce4-desktop", base, true));
            EXPECT_EQ(client.allProperties("xfce4-desktop", base)->size(), 0u);
        }
        if (bus) g_object_unref(bus);
        // Without xfconfd nothing is read and nothing claims success.
        platform::dbus::XfconfClient none(nullptr);
        EXPECT_FALSE(none.isAvailable());
        EXPECT_FALSE(none.property("c", "/p").ok);
        EXPECT_FALSE(none.allProperties("c", "/p"));
    }
    // Runs whatever is still queued on the context before it is popped and released; the loop ends
    // once nothing is ready.
    while (g_main_context_iteration(context, FALSE)) {}
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
}

} // namespace desktop_settings_test
