/*
 * Checks how SystemFocusSettings is read from and written to its stored JSON. Both directions
 * normalise: names are trimmed, a blank name counts as absent, and a custom source without both
 * names is disabled. Data that cannot be read gives the defaults.
 */
#include "model/settings/SystemFocusSettings.h"
#include "platform/foundation/Json.h"

#include <gtest/gtest.h>

namespace system_focus_settings_test {

using namespace orvane;
using Source = SystemFocusSettings::Source;

TEST(SystemFocusSettings, ReadingStoredDocuments) {
    struct Case {
        std::optional<std::string> data;
        SystemFocusSettings want;
    };
    // A field of the wrong type voids the whole document, as "true" in quotes does. An unknown
    // source such as "CUSTOM" only falls back to orvane, so isEnabled stays true there although no
    // names are given.
    const Case cases[] = {
        {std::nullopt, {}},
        {"", {}},
        {"not json", {}},
        {R"({"isEnabled":true})", {true, Source::orvane, std::nullopt, std::nullopt}},
        {R"({"isEnabled":true,"source":"custom","onShortcut":"  Work On \n"})", {false, Source::custom, "Work On", std::nullopt}},
        {R"({"isEnabled":true,"source":"custom","onShortcut":"On","offShortcut":" Off "})", {true, Source::custom, "On", "Off"}},
        {R"({"isEnabled":true,"source":"CUSTOM","onShortcut":"   "})", {true, Source::orvane, std::nullopt, std::nullopt}},
        {R"({"isEnabled":true,"source":"custom","onShortcut":null,"offShortcut":"Off"})", {false, Source::custom, std::nullopt, "Off"}},
        {R"({"isEnabled":"true","source":"custom"})", {}},
        {R"({"source":7})", {}},
        {R"([])", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(SystemFocusSettings::fromStoredData(c.data), c.want) << c.data.value_or("<none>");
}

TEST(SystemFocusSettings, StoredFormIsNormalised) {
    EXPECT_EQ(SystemFocusSettings{}.storedData(), R"({"isEnabled":false,"source":"orvane"})");
    SystemFocusSettings s{true, Source::custom, " On ", "  "};
    EXPECT_EQ(s.storedData(), R"({"isEnabled":false,"source":"custom","onShortcut":"On"})");
    SystemFocusSettings full{true, Source::custom, "On", "Off"};
    EXPECT_EQ(SystemFocusSettings::fromStoredData(full.storedData()), full);
    // The keys are spelled out because a changed key would leave values already stored unread.
    EXPECT_EQ(SystemFocusSettings::settingsDefaultsKey, "systemFocus.settings");
    EXPECT_EQ(SystemFocusSettings::engagedDefaultsKey, "systemFocus.engaged");
}

} // namespace system_focus_settings_test
