/*
 * Checks how a focus session is read, written and timed, and how intention texts are shortened.
 * Reading fills in or normalises the optional members but refuses missing or malformed required
 * ones, and writing leaves absent optionals out, so a written session reads back equal. The timing
 * tests build sessions directly through a helper and pass the current time in as an argument, so
 * results do not depend on the real clock. Progress and remaining time come from the stored
 * seconds plus, while running, the time since the last start scaled by planned over runtime
 * length.
 */
#include "model/session/FocusIntention.h"
#include "model/session/FocusSession.h"
#include "platform/foundation/Json.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

using namespace orvane;
using platform::json::DecodingError;
using platform::json::parse;

namespace {
const char* kID = "E621E1F8-C36C-495A-93FC-0C247A3E6E5F";

// A minimal stored session with the given extra members spliced in.
Json sessionJSON(const std::string& extra = "") {
    // The extra text is raw JSON members without a leading comma; the comma is added here only if
    // there is something to add, as a trailing one would not parse.
    std::string text = std::string(R"({"id":")") + kID +
                       R"(","startedAt":100,"plannedDurationSeconds":1500,"actualDurationSeconds":0,"status":"running")" +
                       (extra.empty() ? "" : "," + extra) + "}";
    return parse(text);
}

FocusSession timed(double planned, double runtime, double actual, SessionStatus status, std::optional<double> lastStart) {
    FocusSession s;
    s.plannedDurationSeconds = planned;
    s.runtimeDurationSeconds = runtime;
    s.actualDurationSeconds = actual;
    s.status = status;
    // Without a last start the field stays unset, which is how a stopped session looks.
    if (lastStart) s.lastStartedAt = Date(*lastStart);
    return s;
}
} // namespace

TEST(FocusSessionJSON, DefaultsAndNormalFormsOnReading) {
    struct Case {
        std::string extra;
        std::string worldID;
        SessionKind kind;
        double planned, runtime;
        std::optional<std::string> intention;
    };
    const std::string intention130(130, 'a');
    // A missing or null runtime takes the planned length, and 0.5 is raised to 1. World ids and
    // intentions are trimmed, and a blank one turns into the default world or no intention. The
    // intention of 130 letters is cut to 120.
    const Case cases[] = {
        {"", "tannewyk", SessionKind::focus, 1500, 1500, std::nullopt},
        {R"("worldID":null,"kind":null,"runtimeDurationSeconds":null,"focusIntention":null)", "tannewyk", SessionKind::focus, 1500, 1500, std::nullopt},
        {R"("worldID":" \n ")", "tannewyk", SessionKind::focus, 1500, 1500, std::nullopt},
        {R"("worldID":"  meadow\t")", "meadow", SessionKind::focus, 1500, 1500, std::nullopt},
        {R"("kind":"longBreak","runtimeDurationSeconds":0.5)", "tannewyk", SessionKind::longBreak, 1500, 1, std::nullopt},
        {R"("focusIntention":"  \n\t ")", "tannewyk", SessionKind::focus, 1500, 1500, std::nullopt},
        {R"("focusIntention":"  write it  ")", "tannewyk", SessionKind::focus, 1500, 1500, "write it"},
        {R"("focusIntention":")" + intention130 + "\"", "tannewyk", SessionKind::focus, 1500, 1500, std::string(120, 'a')},
    };
    for (const auto& c : cases) {
        FocusSession s = FocusSession::fromJSON(sessionJSON(c.extra));
        EXPECT_EQ(s.worldID, c.worldID) << c.extra;
        EXPECT_EQ(s.kind, c.kind) << c.extra;
        EXPECT_EQ(s.plannedDurationSeconds, c.planned) << c.extra;
        EXPECT_EQ(s.runtimeDurationSeconds, c.runtime) << c.extra;
        EXPECT_EQ(s.focusIntention, c.intention) << c.extra;
    }
}

TEST(FocusSessionJSON, LengthsRaisedToOneAndActualKeptAsRead) {
    Json json = parse(std::string(R"({"id":")") + kID +
                      R"(","startedAt":0,"plannedDurationSeconds":0,"actualDurationSeconds":-30,"status":"paused"})");
    FocusSession s = FocusSession::fromJSON(json);
    EXPECT_EQ(s.plannedDurationSeconds, 1);
    EXPECT_EQ(s.runtimeDurationSeconds, 1);   // the raised planned length, not the raw 0
    // The negative value is kept on reading and then handled by the calculations: progress is held
    // at 0, while the remaining time becomes 1 - (-30) = 31, longer than the planned length
    // itself.
    EXPECT_EQ(s.actualDurationSeconds, -30);
    EXPECT_EQ(s.progress(Date(0)), 0);
    EXPECT_EQ(s.remainingSeconds(Date(0)), 31);
}

TEST(FocusSessionJSON, RefusesMissingRequiredKeysWrongTypesAndUnknownCases) {
    const std::string required[] = {"id", "startedAt", "plannedDurationSeconds", "actualDurationSeconds", "status"};
    // For a required key null is as bad as a missing key, unlike the optional keys above, where
    // null means absent.
    for (const auto& key : required) {
        Json missing = sessionJSON();
        missing.erase(key);
        EXPECT_THROW(FocusSession::fromJSON(missing), DecodingError) << key;
        Json null = sessionJSON();
        null[key] = nullptr;
        EXPECT_THROW(FocusSession::fromJSON(null), DecodingError) << key;
    }
    // Optional members may be absent, but once present they must be well formed: case names match
    // exactly, a round must be a whole number, and a bad id or date is an error and not treated as
    // absent.
    const std::string bad[] = {
        R"("kind":"Focus")", R"("kind":"break")", R"("worldID":7)", R"("timerPresetRound":1.5)",
        R"("projectId":"not-a-uuid")", R"("endedAt":"yesterday")", R"("focusIntention":true)",
    };
    for (const auto& extra : bad) EXPECT_THROW(FocusSession::fromJSON(sessionJSON(extra)), DecodingError) << extra;
    Json status = sessionJSON();
    status["status"] = "done";
    EXPECT_THROW(FocusSession::fromJSON(status), DecodingError);
}

TEST(FocusSessionJSON, WritesPresentKeysOnlyAndReadsBackEqual) {
    FocusSession s = timed(1500, 1500, 0, SessionStatus::running, 100);
    s.id = UUID::fromString(kID);
    s.startedAt = Date(100);
    Json bare = s.toJSON();
    std::vector<std::string> keys;
    for (auto it = bare.begin(); it != bare.end(); ++it) keys.push_back(it.key());
    // Fixes the order of the keys as well as their presence. The optional members still unset
    // here, such as projectId and endedAt, must not appear, not even as null.
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "worldID", "startedAt", "kind", "plannedDurationSeconds",
                                              "runtimeDurationSeconds", "actualDurationSeconds", "lastStartedAt", "status"}));
    EXPECT_EQ(FocusSession::fromJSON(bare), s);

    s.projectId = UUID::random();
    s.endedAt = Date(1600);
    s.kind = SessionKind::shortBreak;
    s.rewardTreeSpeciesID = "birch";
    s.focusIntention = "Draft the chapter";
    s.timerPresetID = UUID::random();
    s.timerPresetRunID = UUID::random();
    s.timerPresetName = "Morning";
    s.timerPresetRound = 2;
    s.timerPresetRoundCount = 4;
    s.status = SessionStatus::completed;
    s.generatedObjectId = UUID::random();
    Json full = s.toJSON();
    // The nine keys from above plus the ten optional members set since then; kind and status only
    // changed their values.
    EXPECT_EQ(full.size(), 19u);
    EXPECT_EQ(full["kind"], "shortBreak");
    EXPECT_EQ(FocusSession::fromJSON(full), s);
}

TEST(FocusSessionTiming, ProgressRemainingAndExpectedEnd) {
    // Dates here are plain seconds, so this start is 10 times 3600.
    const double S = 36000;   // 10:00:00
    struct Case {
        const char* name;
        FocusSession session;
        double now;
        double progress, remaining;
        std::optional<double> expectedEnd;
    };
    // Elapsed time is actual + (now - start) * planned / runtime. With planned 1500 and runtime
    // 60, each real second counts for 25, so 24 seconds give 600, progress 0.4 and 900 remaining.
    // The expected end is the start plus the unfinished part at the same speed: 300 already done
    // leaves 1200, hence S + 1200. A clock set back by 150 takes 300 down to 150, and one set back
    // by 200 from 100 is held at zero. Sessions that are not running, or have no start, have no
    // expected end.
    const Case cases[] = {
        {"paused ignores now", timed(1500, 1500, 600, SessionStatus::paused, std::nullopt), S + 9999, 0.4, 900, std::nullopt},
        {"running, wall clock", timed(1500, 1500, 0, SessionStatus::running, S), S + 600, 0.4, 900, S + 1500},
        {"running, 25 seconds per second", timed(1500, 60, 0, SessionStatus::running, S), S + 24, 0.4, 900, S + 60},
        {"running with earlier stretches", timed(1500, 1500, 300, SessionStatus::running, S), S + 300, 0.4, 900, S + 1200},
        {"clock set back past the start", timed(1500, 1500, 100, SessionStatus::running, S), S - 200, 0, 1500, S + 1400},
        {"clock set back within the stretch", timed(1500, 1500, 300, SessionStatus::running, S), S - 150, 0.1, 1350, S + 1200},
        {"running without a start counts as stopped", timed(1500, 1500, 750, SessionStatus::running, std::nullopt), S, 0.5, 750, std::nullopt},
        {"completed", timed(1500, 1500, 1500, SessionStatus::completed, std::nullopt), S, 1, 0, std::nullopt},
        {"overrun is held at the end", timed(1500, 1500, 0, SessionStatus::running, S), S + 4000, 1, 0, S + 1500},
        {"actual beyond planned ends at the start", timed(1500, 1500, 2000, SessionStatus::running, S), S, 1, 0, S},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(c.session.progress(Date(c.now)), c.progress) << c.name;
        EXPECT_DOUBLE_EQ(c.session.remainingSeconds(Date(c.now)), c.remaining) << c.name;
        auto end = c.session.expectedEndDate();
        // Must end the test on a mismatch, because both optionals are dereferenced below.
        ASSERT_EQ(end.has_value(), c.expectedEnd.has_value()) << c.name;
        if (end) {
            EXPECT_DOUBLE_EQ(end->secondsSinceReferenceDate, *c.expectedEnd) << c.name;
        }
    }
}

TEST(FocusSessionTiming, NotANumberNeverLeaks) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // NaN fails every ordered comparison, so a plain clamp can let it through depending on how its
    // arguments are ordered. Both results must come out as 0.
    FocusSession s = timed(1500, 1500, nan, SessionStatus::paused, std::nullopt);
    EXPECT_EQ(s.progress(Date(0)), 0);
    EXPECT_EQ(s.remainingSeconds(Date(0)), 0);
}

TEST(FocusIntention, PrefixCountsCharactersAndRefusesNegativeCounts) {
    // Three emoji tied together by zero-width joiners, 18 bytes and five code points in all, count
    // as a single character. A prefix of 2 therefore keeps the whole family and one letter.
    const std::string family = "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7";   // one cluster
    EXPECT_EQ(stringPrefix(family + "ab", 2), family + "a");
    EXPECT_EQ(stringPrefix("abc", 10), "abc");
    EXPECT_EQ(stringPrefix("abc", 0), "");
    EXPECT_EQ(stringPrefix("abc", -1), "");
    // The smallest 64-bit value has no positive counterpart, so the count must be refused without
    // negating it.
    EXPECT_EQ(stringPrefix("abc", std::numeric_limits<std::int64_t>::min()), "");

    // The text has 124 characters, and the 120th is the blank. Trimming comes before the cut and
    // is not repeated after it.
    std::string long119 = std::string(119, 'x') + " " + "tail";
    EXPECT_EQ(normalizedFocusIntention(long119), std::string(119, 'x') + " ");   // the cut may leave a blank
    EXPECT_EQ(normalizedFocusIntention(std::nullopt), std::nullopt);
}
