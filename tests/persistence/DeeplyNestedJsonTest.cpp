// Every reader of stored JSON takes a document nested as deep as allowed, and treats a deeper one
// as damaged: its usual fallback, never a crash.

#include "model/sound/FocusSoundSettings.h"
#include "model/settings/SystemFocusSettings.h"
#include "persistence/schema/CurrentSchema.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/SystemLog.h"
#include "platform/foundation/UserDefaults.h"
#include "support/ProcessSettings.h"
#include "support/TempDirectory.h"
#include "world/theme/ForestTheme.h"

#include <gtest/gtest.h>

#include <functional>

namespace deeply_nested_json_test {

using namespace orvane;
namespace json = orvane::platform::json;

namespace {

enum class Outcome { read, fellBack, neither };

// The object's JSON with one more key, an unknown one, holding arrays nested so that the whole
// document is `depth` levels deep.
std::string withDeepKey(const Json& object, int depth) {
    std::string text = json::dump(object);
    text.pop_back();
    return text + R"(,"unknownKey":)" + std::string(depth - 1, '[') + std::string(depth - 1, ']') + "}";
}

Outcome theme(int depth) {
    ForestTheme chosen = ForestTheme::builtIn();
    chosen.displayName = "Deep Woods";
    orvane::testing::TempDirectory resources;
    resources.write("forest.theme.json", withDeepKey(chosen.toJSON(), depth));
    ForestTheme loaded = ForestTheme::load(resources.path());
    if (loaded == chosen) return Outcome::read;
    return loaded == ForestTheme::builtIn() ? Outcome::fellBack : Outcome::neither;
}

Outcome storePayload(int depth) {
    FocusSoundSettings chosen;
    chosen.isEnabled = true;
    chosen.noiseKind = FocusSoundKind::brown;
    chosen.levelsByOutput = {{"speakers", 0.25}};
    PersistentWallpaperSettings row;
    row.focusSoundData = withDeepKey(chosen.toJSON(), depth);
    FocusSoundSettings read = row.focusSound();
    if (read == chosen) return Outcome::read;
    return read == FocusSoundSettings{} ? Outcome::fellBack : Outcome::neither;
}

Outcome defaults(int depth) {
    orvane::testing::TempDirectory folder;
    auto file = folder.write("defaults.json", withDeepKey(Json{{"appearance.theme", "dark"}}, depth));
    platform::CapturingSystemLog log;
    orvane::testing::ScopedSystemLog captured(log);
    platform::UserDefaults defaults(file);
    bool noted = !log.entries().empty();
    if (defaults.stringValue("appearance.theme") == "dark" && defaults.contains("unknownKey") && !noted)
        return Outcome::read;
    // Above the limit the file is damage, noted; the settings before the damage are still read.
    return defaults.stringValue("appearance.theme") == "dark" && !defaults.contains("unknownKey") && noted ? Outcome::fellBack
                                                                                                           : Outcome::neither;
}

Outcome systemFocus(int depth) {
    SystemFocusSettings chosen{true, SystemFocusSettings::Source::custom, "Work On", "Work Off"};
    SystemFocusSettings read = SystemFocusSettings::fromStoredData(withDeepKey(chosen.toJSON(), depth));
    if (read == chosen) return Outcome::read;
    return read == SystemFocusSettings{} ? Outcome::fellBack : Outcome::neither;
}

} // namespace

TEST(DeeplyNestedJson, EachReaderTakesWhatIsUnderTheLimitAndFallsBackAboveIt) {
    struct Case {
        const char* reader;
        std::function<Outcome(int)> read;
    };
    const Case cases[] = {
        {"theme file", theme},
        {"focus sound payload of the store", storePayload},
        {"defaults file", defaults},
        {"system Focus data", systemFocus},
    };
    struct Depth {
        int levels;
        Outcome want;
    };
    // The deepest is about what a hand-made file took to crash every reader.
    const Depth depths[] = {{json::maximumDepth, Outcome::read},
                            {json::maximumDepth + 1, Outcome::fellBack},
                            {100000, Outcome::fellBack}};
    for (const auto& c : cases) {
        for (const auto& depth : depths) {
            EXPECT_EQ(c.read(depth.levels), depth.want) << c.reader << " at " << depth.levels << " levels";
        }
    }
}

} // namespace deeply_nested_json_test
