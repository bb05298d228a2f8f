#include "platform/foundation/UserDefaults.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/SystemLog.h"
#include "support/FsyncWatch.h"
#include "support/ProcessSettings.h"
#include "support/ScopedMount.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iostream>
#include <functional>
#include <limits>

#include <sys/stat.h>

using namespace orvane::platform;
using orvane::Json;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> folderListing(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

TEST(UserDefaults, TypedReadsMatchTheStoredTypeOnly) {
    struct Case {
        const char* name;
        std::function<void(UserDefaults&)> store;
        std::optional<bool> asBool;
        std::optional<std::int64_t> asInteger;
        std::optional<double> asDouble;
        std::optional<std::string> asString;
    };
    const Case cases[] = {
        {"bool", [](UserDefaults& d) { d.set("k", true); }, true, {}, {}, {}},
        {"integer", [](UserDefaults& d) { d.set("k", 7); }, {}, 7, 7.0, {}},
        {"whole double", [](UserDefaults& d) { d.set("k", 2.0); }, {}, {}, 2.0, {}},
        {"double", [](UserDefaults& d) { d.set("k", 0.25); }, {}, {}, 0.25, {}},
        {"string", [](UserDefaults& d) { d.set("k", "dark"); }, {}, {}, {}, "dark"},
        {"string that looks like a number", [](UserDefaults& d) { d.set("k", "1"); }, {}, {}, {}, "1"},
        {"array", [](UserDefaults& d) { d.set("k", std::vector<double>{1}); }, {}, {}, {}, {}},
        // Once an integer, then a double of the same value: the later type wins.
        {"integer then whole double", [](UserDefaults& d) { d.set("k", 1); d.set("k", 1.0); }, {}, {}, 1.0, {}},
        {"beyond int64", [](UserDefaults& d) { d.setJson("k", Json(std::uint64_t(1) << 63)); }, {}, {}, 9223372036854775808.0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UserDefaults defaults;
        c.store(defaults);
        EXPECT_EQ(defaults.boolValue("k"), c.asBool);
        EXPECT_EQ(defaults.integerValue("k"), c.asInteger);
        EXPECT_EQ(defaults.doubleValue("k"), c.asDouble);
        EXPECT_EQ(defaults.stringValue("k"), c.asString);
        EXPECT_FALSE(defaults.boolValue("missing").has_value());
    }

    UserDefaults defaults;
    defaults.setJson("mixed", Json::parse("[1, 2.5]"));
    EXPECT_EQ(defaults.doubleArray("mixed"), (std::vector<double>{1, 2.5}));
    defaults.setJson("mixed", Json::parse(R"([1, "2"])"));
    EXPECT_FALSE(defaults.doubleArray("mixed").has_value());
    const std::string bytes("\0\xff\x01 binary", 10);
    defaults.setData("blob", bytes);
    EXPECT_EQ(defaults.dataValue("blob"), bytes);
    defaults.set("text", "not base64!");
    EXPECT_FALSE(defaults.dataValue("text").has_value());
}

TEST(UserDefaults, NonFiniteNumbersRemoveTheKey) {
    UserDefaults defaults;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    defaults.set("a", 1.5);
    defaults.set("a", nan);
    EXPECT_FALSE(defaults.contains("a"));
    defaults.set("b", std::vector<double>{1.0});
    defaults.set("b", std::vector<double>{1.0, -inf});
    EXPECT_FALSE(defaults.contains("b"));
    EXPECT_THROW(defaults.setJson("c", Json::array({1.0, nan})), json::EncodingError);
    EXPECT_FALSE(defaults.contains("c"));
    defaults.set("d", true);
    defaults.setJson("d", Json());
    EXPECT_FALSE(defaults.contains("d"));
}

TEST(UserDefaults, ChangesFollowRealChangesOnly) {
    UserDefaults defaults;
    std::vector<std::string> changed;
    auto subscription = defaults.changed.connect([&](const std::string& key) {
        // Called after the change, so the new value is already readable.
        changed.push_back(key + "=" + std::to_string(defaults.contains(key)));
    });
    defaults.set("theme", "cream");
    defaults.set("theme", "cream");
    defaults.set("theme", "dark");
    defaults.remove("theme");
    defaults.remove("theme");
    defaults.set("level", 3);
    defaults.set("level", 3.0);
    EXPECT_EQ(changed, (std::vector<std::string>{"theme=1", "theme=1", "theme=0", "level=1", "level=1"}));
}

TEST(UserDefaults, FileHoldsOrderedKeysAndReloads) {
    orvane::testing::TempDirectory dir;
    auto file = dir / "config" / "defaults.json";
    {
        UserDefaults defaults(file);
        EXPECT_FALSE(fs::exists(file));  // nothing written until something changes
        defaults.set("zeta", 0.5);
        defaults.set("appearance.theme", "dark");
        defaults.set("count", 3);
        defaults.set("gone", true);
        defaults.remove("gone");
        EXPECT_TRUE(defaults.lastWriteSucceeded());
    }
    EXPECT_EQ(paths::readFile(file), "{\"appearance.theme\":\"dark\",\"count\":3,\"zeta\":0.5}\n");
    EXPECT_EQ(folderListing(dir / "config"), std::vector<std::string>{"defaults.json"});

    UserDefaults reloaded(file);
    EXPECT_EQ(reloaded.stringValue("appearance.theme"), "dark");
    EXPECT_EQ(reloaded.integerValue("count"), 3);
    EXPECT_EQ(reloaded.doubleValue("zeta"), 0.5);
    EXPECT_FALSE(reloaded.contains("gone"));
}

// Damaged and strange files in place of the defaults file: each is kept aside (never over an earlier
// one), what can still be read is used, and the first change leaves every setting the person had
// either in the new file or in the one kept aside.
TEST(UserDefaults, AnUnusableFileIsKeptAsideAndAChangeLosesNothing) {
    const std::string theme = R"("appearance.theme":"dark")", pet = R"("pet.enabled":true)";
    struct Case {
        const char* name;
        std::function<void(const fs::path& file, const fs::path& elsewhere)> place;
        std::string reason;
        std::vector<std::string> kept;  // keys still read
        // Where the damage goes aside: beside the defaults file, or beside the link's target.
        bool asideAtTarget = false;
        std::vector<std::string> lost = {"name"};  // keys the file held, but not whole or not readable
    };
    auto write = [](const fs::path& file, const std::string& text) {
        std::ofstream(file, std::ios::binary) << text;
    };
    const Case cases[] = {
        {"invalid UTF-8", [&](auto& f, auto&) { write(f, "{" + theme + R"(,"name":"Caf)" + "\xE9" + R"(",)" + pet + "}"); },
         "holds bytes that are not UTF-8 text", {"appearance.theme", "pet.enabled"}},
        {"cut off", [&](auto& f, auto&) { write(f, "{" + theme + "," + pet + R"(,"window.frame":[1,2)"); },
         "is cut off before its end", {"appearance.theme", "pet.enabled"}},
        {"broken in the middle", [&](auto& f, auto&) { write(f, "{" + theme + ",," + pet + "}"); }, "is not valid JSON", {"appearance.theme", "pet.enabled"}},
        {"too deep", [&](auto& f, auto&) {
             write(f, "{" + theme + R"(,"name":)" + std::string(600, '[') + std::string(600, ']') + "," + pet + "}");
         }, "nests values deeper than 512 levels", {"appearance.theme", "pet.enabled"}},
        {"a number beyond a double", [&](auto& f, auto&) { write(f, "{" + theme + R"(,"name":1e400,)" + pet + "}"); },
         "holds a number too large to be read", {"appearance.theme", "pet.enabled"}},
        {"only a number beyond a double", [&](auto& f, auto&) { write(f, "1e400"); }, "holds a number, not settings", {}},
        {"a broken list among the settings", [&](auto& f, auto&) { write(f, "{" + theme + R"(,"name":[1,,2],)" + pet + "}"); },
         "is not valid JSON", {"appearance.theme", "pet.enabled"}},
        {"cut off inside its last number", [&](auto& f, auto&) { write(f, "{" + theme + R"(,"ORVANELastAcknowledgedBuild":99)"); },
         "is cut off before its end", {"appearance.theme"}, false, {"ORVANELastAcknowledgedBuild"}},
        {"cut off after its last word", [&](auto& f, auto&) { write(f, "{" + theme + "," + pet); },
         "is cut off before its end", {"appearance.theme", "pet.enabled"}},
        {"a list", [&](auto& f, auto&) { write(f, "[1, 2]"); }, "holds an array, not settings", {}},
        {"a text", [&](auto& f, auto&) { write(f, R"("dark")"); }, "holds a string, not settings", {}},
        {"empty", [&](auto& f, auto&) { write(f, ""); }, "is empty", {}},
        {"named pipe", [](auto& f, auto&) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); }, "is a named pipe, not a file", {}},
        {"link to /dev/zero", [](auto& f, auto&) { fs::create_symlink("/dev/zero", f); }, "is a device, not a file", {}},
        {"folder", [](auto& f, auto&) { fs::create_directory(f); }, "is a folder, not a file", {}},
        {"loop of links", [](auto& f, auto&) { fs::create_symlink(f.filename(), f); }, "is a loop of links", {}},
        {"link to a damaged file", [&](auto& f, auto& elsewhere) {
             write(elsewhere / "defaults.json", "{" + theme + "," + pet);
             fs::create_symlink(elsewhere / "defaults.json", f);
         }, "is cut off before its end", {"appearance.theme", "pet.enabled"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CapturingSystemLog log;
        orvane::testing::ScopedSystemLog captured(log);
        orvane::testing::TempDirectory dir;
        fs::create_directories(dir / "config");
        fs::create_directories(dir / "dotfiles");
        const fs::path file = dir / "config" / "defaults.json";
        const fs::path earlier = dir.write("config/defaults.json.damaged", "an earlier damaged file");
        c.place(file, dir / "dotfiles");
        const fs::path damaged = c.asideAtTarget ? dir / "dotfiles" / "defaults.json" : file;
        std::string before;
        std::error_code loop;  // a loop of links cannot be looked through
        if (fs::is_regular_file(damaged, loop)) before = *paths::readFile(damaged);
        const auto kindBefore = fs::symlink_status(damaged).type();

        UserDefaults defaults(file);
        ASSERT_TRUE(defaults.unusable());
        const auto& unusable = *defaults.unusable();
        EXPECT_EQ(unusable.reason, c.reason);
        const fs::path aside = c.asideAtTarget ? dir / "dotfiles" / "defaults.json.damaged" : dir / "config" / "defaults.json.damaged-2";
        EXPECT_EQ(unusable.keptAs, aside);
        EXPECT_EQ(unusable.settingsKept, c.kept.size());
        EXPECT_EQ(paths::readFile(earlier), "an earlier damaged file") << "never over another";
        // The sentence names the file, why, and where it now is; the log has it too.
        for (const std::string& part : {file.string(), c.reason, aside.string()})
            EXPECT_NE(unusable.sentence().find(part), std::string::npos) << unusable.sentence();
        ASSERT_EQ(log.entries().size(), 1u);
        EXPECT_EQ(log.entries()[0].message, unusable.sentence());

        // What was there is aside, as it was: the same bytes, or the same pipe, folder or link.
        EXPECT_EQ(fs::symlink_status(aside).type(), kindBefore);
        if (!before.empty()) {
            EXPECT_EQ(paths::readFile(aside), before);
        }
        for (const std::string& key : c.kept) EXPECT_TRUE(defaults.contains(key)) << key;
        for (const std::string& key : c.lost) EXPECT_FALSE(defaults.contains(key)) << key;

        // What was kept is the file already: a next launch with no change between finds it whole.
        EXPECT_TRUE(defaults.lastWriteSucceeded());
        {
            UserDefaults nextLaunch(file);
            EXPECT_FALSE(nextLaunch.unusable());
            for (const std::string& key : c.kept) EXPECT_EQ(nextLaunch.json(key), defaults.json(key)) << key;
            for (const std::string& key : c.lost) EXPECT_FALSE(nextLaunch.contains(key)) << key;
        }

        defaults.set("orvane.changed", true);
        EXPECT_TRUE(defaults.lastWriteSucceeded());
        UserDefaults reread(file);
        EXPECT_FALSE(reread.unusable());
        EXPECT_EQ(reread.boolValue("orvane.changed"), true);
        for (const std::string& key : c.kept) EXPECT_TRUE(reread.contains(key)) << key;
        if (c.asideAtTarget) {
            // The link still leads to the person's folder, where the settings now are.
            EXPECT_TRUE(fs::is_symlink(file));
            EXPECT_EQ(UserDefaults(dir / "dotfiles" / "defaults.json").boolValue("orvane.changed"), true);
        }
    }
}

TEST(UserDefaults, AFileKeptElsewhereThroughALinkIsWrittenThere) {
    orvane::testing::TempDirectory dir;
    const fs::path target = dir.write("dotfiles/orvane/defaults.json", R"({"appearance.theme":"dark","pet.enabled":true})");
    fs::create_directories(dir / "config");
    const fs::path file = dir / "config" / "defaults.json";
    fs::create_symlink("../dotfiles/orvane/defaults.json", file);  // a relative link, as dotfile managers make them

    UserDefaults defaults(file);
    EXPECT_FALSE(defaults.unusable());
    EXPECT_EQ(defaults.stringValue("appearance.theme"), "dark");
    defaults.set("appearance.theme", "cream");
    EXPECT_TRUE(defaults.lastWriteSucceeded());
    EXPECT_TRUE(fs::is_symlink(file));
    EXPECT_EQ(paths::readFile(target), "{\"appearance.theme\":\"cream\",\"pet.enabled\":true}\n");
    EXPECT_EQ(folderListing(dir / "config"), std::vector<std::string>{"defaults.json"});
    EXPECT_EQ(folderListing(dir / "dotfiles" / "orvane"), std::vector<std::string>{"defaults.json"});
}

// The link is set up before the first run, into a dotfiles folder not made yet: no settings yet,
// nothing set aside, and the first change writes the file where the link points, making its folder.
TEST(UserDefaults, ALinkToAFileNotMadeYetIsWrittenThereOnTheFirstChange) {
    CapturingSystemLog log;
    orvane::testing::ScopedSystemLog captured(log);
    orvane::testing::TempDirectory dir;
    fs::create_directories(dir / "config");
    const fs::path file = dir / "config" / "defaults.json";
    fs::create_symlink("../dotfiles/orvane/defaults.json", file);

    UserDefaults defaults(file);
    EXPECT_FALSE(defaults.unusable());
    EXPECT_TRUE(log.entries().empty());
    EXPECT_FALSE(defaults.contains("appearance.theme"));
    EXPECT_TRUE(fs::is_symlink(file));
    EXPECT_FALSE(fs::exists(dir / "dotfiles")) << "nothing is written before a change";

    defaults.set("appearance.theme", "dark");
    EXPECT_TRUE(defaults.lastWriteSucceeded());
    EXPECT_TRUE(fs::is_symlink(file));
    EXPECT_EQ(paths::readFile(dir / "dotfiles" / "orvane" / "defaults.json"), "{\"appearance.theme\":\"dark\"}\n");
    EXPECT_EQ(folderListing(dir / "config"), std::vector<std::string>{"defaults.json"});
    EXPECT_EQ(UserDefaults(file).stringValue("appearance.theme"), "dark");
}

TEST(UserDefaults, DeeplyNestedFileKeepsWhatComesBeforeWithTheDamageNotedAndTheNextWriteIsSmall) {
    CapturingSystemLog log;
    orvane::testing::ScopedSystemLog captured(log);
    orvane::testing::TempDirectory dir;
    std::string deep = std::string(100000, '[') + std::string(100000, ']');
    auto file = dir.write("defaults.json", R"({"theme":"dark","window.frame":)" + deep + "}");

    UserDefaults defaults(file);  // used to overflow the stack while loading
    EXPECT_EQ(defaults.stringValue("theme"), "dark");
    EXPECT_FALSE(defaults.contains("window.frame"));
    auto entries = log.entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].level, LogLevel::error);
    EXPECT_NE(entries[0].message.find("defaults.json"), std::string::npos) << entries[0].message;

    defaults.set("theme", "cream");
    EXPECT_EQ(paths::readFile(file), "{\"theme\":\"cream\"}\n");

    // A value nested as deep as allowed is kept, and written back at about the size it was read.
    std::string allowed = std::string(json::maximumDepth - 1, '[') + std::string(json::maximumDepth - 1, ']');
    dir.write("defaults.json", R"({"window.frame":)" + allowed + "}");
    UserDefaults reloaded(file);
    ASSERT_TRUE(reloaded.contains("window.frame"));
    reloaded.set("theme", "dark");
    EXPECT_LT(paths::readFile(file)->size(), allowed.size() + 64);
    EXPECT_EQ(UserDefaults(file).json("window.frame"), reloaded.json("window.frame"));

    // Nor can a value be set that would make the file unreadable.
    Json tooDeep = Json::array({json::parse(allowed)});
    EXPECT_THROW(reloaded.setJson("window.frame", tooDeep), json::EncodingError);
    EXPECT_EQ(reloaded.json("window.frame"), json::parse(allowed));
}

TEST(UserDefaults, FailedWriteKeepsValuesInMemoryAndRetries) {
    orvane::testing::TempDirectory dir;
    auto blocker = dir.write("blocker", "a file where a folder should be");
    UserDefaults defaults(blocker / "defaults.json");
    defaults.set("theme", "dark");
    EXPECT_FALSE(defaults.lastWriteSucceeded());
    EXPECT_EQ(defaults.stringValue("theme"), "dark");

    fs::remove(blocker);
    defaults.set("theme", "dark");  // unchanged, but the file is still owed a write
    EXPECT_TRUE(defaults.lastWriteSucceeded());
    EXPECT_EQ(UserDefaults(blocker / "defaults.json").stringValue("theme"), "dark");
}

// Writes that fail for a reason the person can act on: the values hold for the run, the reason is
// named, and once the file can be written a retry saves them all, with no further change. Real mounts where this
// machine allows them; the errors a disk gives on its write-back, injected.
TEST(UserDefaults, AWriteThatFailsKeepsTheChangeAndNamesTheCause) {
    struct Case {
        const char* name;
        std::function<std::function<void()>(const fs::path& folder, orvane::testing::ScopedFsyncWatch&, std::string* skip)> fail;  // answers the undo
        std::errc code;
        std::string cause;
    };
    std::unique_ptr<orvane::testing::ScopedMount> mount;
    const Case cases[] = {
        {"read-only bind mount", [&](const fs::path& folder, auto&, std::string* skip) -> std::function<void()> {
             mount = orvane::testing::ScopedMount::readOnly(folder, skip);
             return [&] { mount.reset(); };
         }, std::errc::read_only_file_system, " is on a read-only file system"},
        {"full disk", [&](const fs::path& folder, auto&, std::string* skip) -> std::function<void()> {
             // Mounted under the settings, as the disk that holds them; what was there stays below.
             fs::copy_file(folder / "defaults.json", folder.parent_path() / "before.json");
             mount = orvane::testing::ScopedMount::smallDisk(folder, 64 << 10, skip);
             if (!mount) return {};
             fs::copy_file(folder.parent_path() / "before.json", folder / "defaults.json");
             auto filler = mount->fill();
             return [filler] { fs::remove(filler); };
         }, std::errc::no_space_on_device, " is full"},
        {"full disk found on write-back", [](const fs::path& folder, auto& watch, std::string*) -> std::function<void()> {
             watch.failFilesIn(fs::canonical(folder), ENOSPC);
             return [&watch] { watch.failFilesIn(std::nullopt); };
         }, std::errc::no_space_on_device, " is full"},
        {"no permission", [](const fs::path& folder, auto& watch, std::string*) -> std::function<void()> {
             watch.failFilesIn(fs::canonical(folder), EACCES);
             return [&watch] { watch.failFilesIn(std::nullopt); };
         }, std::errc::permission_denied, "ORVANE has no permission to write in "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CapturingSystemLog log;
        orvane::testing::ScopedSystemLog captured(log);
        orvane::testing::ScopedFsyncWatch watch;
        orvane::testing::TempDirectory dir;
        const fs::path folder = dir / "Kestrune", file = folder / "defaults.json";
        dir.write("Kestrune/defaults.json", R"({"appearance.theme":"cream"})");
        UserDefaults defaults(file);
        std::string skip;
        auto undo = c.fail(folder, watch, &skip);
        if (!undo) {
            std::cout << "[  SKIPPED ] " << c.name << ": " << skip << "\n";
            continue;
        }

        defaults.set("appearance.theme", "dark");
        defaults.set("pet.enabled", true);
        EXPECT_FALSE(defaults.lastWriteSucceeded());
        EXPECT_EQ(defaults.stringValue("appearance.theme"), "dark") << "the change holds for the run";
        auto failure = defaults.lastWriteFailure();
        ASSERT_TRUE(failure);
        EXPECT_TRUE(failure->code == c.code) << failure->detail;
        EXPECT_NE(failure->sentence().find(c.cause), std::string::npos) << failure->sentence();
        EXPECT_NE(failure->sentence().find(folder.string()), std::string::npos) << failure->sentence();
        EXPECT_NE(failure->sentence().find("not being saved"), std::string::npos) << failure->sentence();
        EXPECT_FALSE(defaults.retryWrite()) << "still in the way";
        EXPECT_EQ(log.entries().size(), 1u) << "logged once, not for every change or retry";
        EXPECT_EQ(UserDefaults(file).stringValue("appearance.theme"), "cream") << "the file as it was";
        for (const auto& entry : fs::directory_iterator(folder))
            EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();

        undo();
        EXPECT_TRUE(defaults.retryWrite());
        EXPECT_TRUE(defaults.lastWriteSucceeded());
        EXPECT_FALSE(defaults.lastWriteFailure());
        UserDefaults reread(file);
        EXPECT_EQ(reread.stringValue("appearance.theme"), "dark");
        EXPECT_EQ(reread.boolValue("pet.enabled"), true);
        mount.reset();
    }
}

TEST(UserDefaults, StandardLivesInTheConfigFolderAndCanBeReplaced) {
    auto& standard = UserDefaults::standard();
    standard.set("orvane.test.probe", true);
    EXPECT_EQ(UserDefaults(paths::configDirectory() / "defaults.json").boolValue("orvane.test.probe"), true);
    standard.remove("orvane.test.probe");

    UserDefaults replacement;
    UserDefaults* before = UserDefaults::setStandardForTesting(&replacement);
    EXPECT_EQ(&UserDefaults::standard(), &replacement);
    EXPECT_EQ(UserDefaults::setStandardForTesting(nullptr), &replacement) << "the one it replaces, to put back";
    EXPECT_EQ(&UserDefaults::standard(), &standard);
    UserDefaults::setStandardForTesting(before);
}
