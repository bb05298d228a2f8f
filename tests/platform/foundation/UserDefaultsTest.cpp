#include "platform/foundation/UserDefaults.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/SystemLog.h"
#include "support/ProcessSettings.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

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

TEST(UserDefaults, DamagedFileStartsEmptyAndIsReplacedOnTheFirstWrite) {
    const char* damaged[] = {"{\"theme\": \"da", "", "[1, 2]", "\"text\"", "\xff\xfe{}"};
    for (const char* contents : damaged) {
        SCOPED_TRACE(contents);
        orvane::testing::TempDirectory dir;
        auto file = dir.write("defaults.json", contents);
        UserDefaults defaults(file);
        EXPECT_FALSE(defaults.contains("theme"));
        EXPECT_EQ(paths::readFile(file), contents);  // left alone until we have something to write
        defaults.set("theme", "cream");
        EXPECT_EQ(UserDefaults(file).stringValue("theme"), "cream");
        EXPECT_EQ(folderListing(dir.path()), std::vector<std::string>{"defaults.json"});
    }

    // A folder where the file should be cannot be read either.
    orvane::testing::TempDirectory dir;
    fs::create_directories(dir / "defaults.json");
    UserDefaults defaults(dir / "defaults.json");
    EXPECT_FALSE(defaults.contains("theme"));
}

TEST(UserDefaults, DeeplyNestedFileStartsEmptyWithTheDamageNotedAndTheNextWriteIsSmall) {
    CapturingSystemLog log;
    orvane::testing::ScopedSystemLog captured(log);
    orvane::testing::TempDirectory dir;
    std::string deep = std::string(100000, '[') + std::string(100000, ']');
    auto file = dir.write("defaults.json", R"({"theme":"dark","window.frame":)" + deep + "}");

    UserDefaults defaults(file);  // used to overflow the stack while loading
    EXPECT_FALSE(defaults.contains("theme"));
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
