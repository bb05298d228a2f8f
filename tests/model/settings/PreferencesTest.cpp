/*
 * Checks the focus reminder settings and the defaults of the app preferences. A reminder is
 * brought within limits when built through make or when normalized is called, but not when read
 * from JSON, so code that reads one has to normalise it separately.
 */
#include "model/settings/AppPreferences.h"
#include "model/settings/FocusReminderSettings.h"
#include "platform/foundation/Json.h"

#include <gtest/gtest.h>

#include <limits>

using namespace orvane;
using platform::json::DecodingError;
using platform::json::parse;

TEST(FocusReminder, NormalisingConstruction) {
    struct Case {
        std::int64_t hour, minute;
        std::set<std::int64_t> weekdays;
        std::int64_t wantHour, wantMinute;
        std::set<std::int64_t> wantWeekdays;
    };
    // Times clamp and do not wrap: hour 24 becomes 23, not 0, and minute 75 becomes 59 without
    // adding an hour. Weekdays outside 1 to 7 are dropped, not clamped, so {0, 1, 7, 8} leaves {1,
    // 7} and {-5} leaves an empty set, which is allowed.
    const Case cases[] = {
        {-1, 75, {2}, 0, 59, {2}},
        {24, 30, {}, 23, 30, {}},
        {9, 0, {0, 1, 7, 8}, 9, 0, {1, 7}},
        {std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max(), {-5}, 0, 59, {}},
    };
    for (const auto& c : cases) {
        auto r = FocusReminderSettings::make(true, c.hour, c.minute, c.weekdays);
        EXPECT_TRUE(r.isEnabled);
        EXPECT_EQ(r.hour, c.wantHour);
        EXPECT_EQ(r.minute, c.wantMinute);
        EXPECT_EQ(r.weekdays, c.wantWeekdays);
    }
}

TEST(FocusReminder, JSONRequiresAllKeysAndDoesNotNormalise) {
    auto r = FocusReminderSettings::fromJSON(parse(R"({"isEnabled":true,"hour":30,"minute":5,"weekdays":[7,1,1]})"));
    EXPECT_EQ(r.hour, 30);
    // The repeated 1 merges because weekdays are a set.
    EXPECT_EQ(r.weekdays, (std::set<std::int64_t>{1, 7}));
    EXPECT_EQ(FocusReminderSettings::fromJSON(r.toJSON()), r);
    EXPECT_EQ(r.normalized().hour, 23);

    // A missing key, a null, and a wrong type, even inside the weekday list, are each refused.
    for (const char* text : {R"({"isEnabled":true,"hour":9,"minute":0})", R"({"isEnabled":true,"hour":9,"minute":0,"weekdays":null})",
                             R"({"isEnabled":"yes","hour":9,"minute":0,"weekdays":[]})", R"({"isEnabled":true,"hour":9,"minute":0,"weekdays":["2"]})"})
        EXPECT_THROW(FocusReminderSettings::fromJSON(parse(text)), DecodingError) << text;
}

TEST(AppPreferences, DefaultsAndEquality) {
    AppPreferences p;
    EXPECT_EQ(p.focusReminderSettings, (FocusReminderSettings{false, 9, 0, {2, 3, 4, 5, 6}}));
    EXPECT_EQ(p.focusIntentionDraft, "");
    EXPECT_EQ(p.activeWorldID, "tannewyk");
    EXPECT_EQ(p.timerPresetSeedVersion, 0);
    EXPECT_EQ(p.forestProgressVersion, 1);
    EXPECT_FALSE(p.selectedProjectID || p.pendingBreakKind || p.selectedTimerPresetID || p.timerPresetLaunchDraft ||
                 p.developmentOneMinuteSessionsEnabled);

    AppPreferences a, b;
    // The order in which days are listed does not matter.
    a.focusReminderSettings.weekdays = {6, 2};
    b.focusReminderSettings.weekdays = {2, 6};
    EXPECT_EQ(a, b);
    a.pendingBreakKind = SessionKind::shortBreak;
    EXPECT_NE(a, b);
}
