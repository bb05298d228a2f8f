/*
 * Checks the two separate duties of the timer settings: sanitizing, which pulls odd values back
 * within limits, and JSON, which stores values exactly as they are. Numbers outside a range go to
 * its nearest end, while the chime and alarm intervals and the tree species must come from a fixed
 * set and otherwise fall back to a default. Because reading does not clamp, a caller that wants
 * values within limits has to call sanitized itself.
 */
#include "model/settings/PomodoroSettings.h"
#include "platform/foundation/Json.h"
#include "world/theme/ForestTheme.h"

#include <gtest/gtest.h>

#include <functional>

using namespace orvane;

TEST(PomodoroSettings, SanitizingBringsEveryFieldWithinItsLimits) {
    struct Case {
        // Each case pairs one edit with the condition expected after sanitizing, so a single loop
        // can run checks on different fields.
        std::string name;
        std::function<void(PomodoroSettings&)> set;
        std::function<bool(const PomodoroSettings&)> holds;
    };
    // Ranges clamp to the near end: focus 181 gives 180 and -5 gives 1. The intervals do not clamp
    // or round: a chime of 7 becomes 0 and not 5, and an alarm of 45 becomes 30 although 60 is
    // just as near.
    std::vector<Case> cases{
        {"focus 0", [](auto& s) { s.focusMinutes = 0; }, [](auto& s) { return s.focusMinutes == 1; }},
        {"focus 181", [](auto& s) { s.focusMinutes = 181; }, [](auto& s) { return s.focusMinutes == 180; }},
        {"focus -5", [](auto& s) { s.focusMinutes = -5; }, [](auto& s) { return s.focusMinutes == 1; }},
        {"short 61", [](auto& s) { s.shortBreakMinutes = 61; }, [](auto& s) { return s.shortBreakMinutes == 60; }},
        {"long 0", [](auto& s) { s.longBreakMinutes = 0; }, [](auto& s) { return s.longBreakMinutes == 1; }},
        {"long 200", [](auto& s) { s.longBreakMinutes = 200; }, [](auto& s) { return s.longBreakMinutes == 90; }},
        {"interval 13", [](auto& s) { s.longBreakInterval = 13; }, [](auto& s) { return s.longBreakInterval == 12; }},
        {"chime 5", [](auto& s) { s.chimeIntervalMinutes = 5; }, [](auto& s) { return s.chimeIntervalMinutes == 5; }},
        {"chime 7", [](auto& s) { s.chimeIntervalMinutes = 7; }, [](auto& s) { return s.chimeIntervalMinutes == 0; }},
        {"chime 20", [](auto& s) { s.chimeIntervalMinutes = 20; }, [](auto& s) { return s.chimeIntervalMinutes == 0; }},
        {"chime -1", [](auto& s) { s.chimeIntervalMinutes = -1; }, [](auto& s) { return s.chimeIntervalMinutes == 0; }},
        {"alarm 60", [](auto& s) { s.nagAlarmIntervalSeconds = 60; },
         [](auto& s) { return s.nagAlarmIntervalSeconds == 60; }},
        {"alarm 45", [](auto& s) { s.nagAlarmIntervalSeconds = 45; },
         [](auto& s) { return s.nagAlarmIntervalSeconds == 30; }},
        {"alarm 0", [](auto& s) { s.nagAlarmIntervalSeconds = 0; },
         [](auto& s) { return s.nagAlarmIntervalSeconds == 30; }},
        {"repeats 0", [](auto& s) { s.nagAlarmRepeatCount = 0; }, [](auto& s) { return s.nagAlarmRepeatCount == 1; }},
        {"repeats 25", [](auto& s) { s.nagAlarmRepeatCount = 25; }, [](auto& s) { return s.nagAlarmRepeatCount == 20; }},
        {"extreme", [](auto& s) { s.focusMinutes = INT64_MIN; }, [](auto& s) { return s.focusMinutes == 1; }},
    };
    // The lambdas capture species by value because they run in the later loop, when this variable
    // is gone. The captured pointers stay valid, as string literals live as long as the program.
    for (auto species : {"oak", "birch", "sugi"})
        cases.push_back({species, [=](auto& s) { s.selectedTreeSpeciesID = species; },
                         [=](auto& s) { return s.selectedTreeSpeciesID == species; }});
    // An unknown id, or a known one in the wrong case, falls back to oak.
    for (auto species : {"ancient-oak", "Oak", "rose"})
        cases.push_back({species, [=](auto& s) { s.selectedTreeSpeciesID = species; },
                         [](auto& s) { return s.selectedTreeSpeciesID == "oak"; }});
    for (const auto& c : cases) {
        PomodoroSettings settings;
        // Set away from the edited field to show that sanitizing leaves a field without limits
        // alone.
        settings.autoStartBreak = true;
        c.set(settings);
        auto clean = settings.sanitized();
        EXPECT_TRUE(c.holds(clean)) << c.name;
        EXPECT_TRUE(clean.autoStartBreak) << c.name;
        // Sanitizing a second time must change nothing, so callers may repeat it.
        EXPECT_EQ(clean.sanitized(), clean) << c.name;
    }
    // The defaults must already lie within their own limits.
    EXPECT_EQ(PomodoroSettings{}.sanitized(), PomodoroSettings{});

    // Only the theme's own list counts.
    ForestTheme theme = ForestTheme::builtIn();
    // Without a theme argument ancient-oak was replaced by oak above. Adding the species to this
    // local copy of the theme is enough for the id to be kept.
    theme.treeSpecies.push_back(TreeSpecies::ancientOak());
    PomodoroSettings ancient;
    ancient.selectedTreeSpeciesID = "ancient-oak";
    EXPECT_EQ(ancient.sanitized(theme).selectedTreeSpeciesID, "ancient-oak");
}

TEST(PomodoroSettings, JSONNeedsEveryKeyAndClampsNothing) {
    PomodoroSettings settings;
    settings.focusMinutes = 500;
    Json json = settings.toJSON();
    // Ends the test if the key count is off, since the checks below rely on the full set.
    ASSERT_EQ(json.size(), 12u);
    EXPECT_EQ(json.begin().key(), "focusMinutes");
    EXPECT_EQ(PomodoroSettings::fromJSON(json).focusMinutes, 500);
    json.erase("nagAlarmIntervalSeconds");
    EXPECT_THROW(PomodoroSettings::fromJSON(json), platform::json::DecodingError);
    // Rebuilt from the settings, because the object above has lost a key and would be refused for
    // that reason alone.
    json = settings.toJSON();
    // A number is not taken for a boolean, not even 0.
    json["autoStartFocus"] = 0;
    EXPECT_THROW(PomodoroSettings::fromJSON(json), platform::json::DecodingError);
}
