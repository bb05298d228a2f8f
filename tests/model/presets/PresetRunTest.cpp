/*
 * Checks how a timer preset becomes a running series of focus and break rounds, and which events
 * move that series on. A preset and an optional launch draft are resolved into effective values,
 * and a run starts from these in round one. Each event called on a run then returns a step with an
 * outcome and, unless the run has finished, a run to continue with; the run it was called on stays
 * unchanged. The JSON forms of runs and drafts are checked by writing and reading them back.
 */
#include "model/presets/ActiveTimerPresetRun.h"
#include "model/presets/TimerPreset.h"
#include "model/presets/TimerPresetLaunchDraft.h"
#include "platform/foundation/Json.h"

#include <gtest/gtest.h>

using namespace orvane;
using platform::json::DecodingError;
using Outcome = TimerPresetRunStep::Outcome;

namespace {
// The ids are new on every call, so a test has to keep the preset it built and take a draft's
// preset id from it. All three numbers differ, so a value that lands in the wrong field shows.
TimerPreset morning() {
    TimerPreset p;
    p.id = UUID::random();
    p.name = "Morning";
    p.focusMinutes = 50;
    p.breakMinutes = 10;
    p.roundCount = 3;
    p.projectID = UUID::random();
    p.worldID = "tannewyk";
    p.treeSpeciesID = "birch";
    p.focusIntention = "Write";
    return p;
}

// Keeps the rule that a run has a session during focus and break but none while awaiting focus.
// The session id is random, so a step that wrongly kept it would not match the id passed to the
// event.
ActiveTimerPresetRun run(TimerPresetRunPhase phase, std::int64_t round, std::int64_t rounds) {
    ActiveTimerPresetRun r;
    r.id = UUID::random();
    r.roundCount = rounds;
    r.currentRound = round;
    r.phase = phase;
    if (phase != TimerPresetRunPhase::awaitingFocus) r.currentSessionID = UUID::random();
    return r;
}
} // namespace

TEST(PresetRun, PhaseTitles) {
    EXPECT_EQ(run(TimerPresetRunPhase::focus, 2, 4).phaseTitle(), "Focus 2 of 4");
    EXPECT_EQ(run(TimerPresetRunPhase::break_, 2, 4).phaseTitle(), "Break 2 of 4");
    EXPECT_EQ(run(TimerPresetRunPhase::awaitingFocus, 3, 4).phaseTitle(), "Focus 3 of 4 ready");
}

TEST(PresetRun, PhaseTable) {
    // One id serves both events that open a session. Ending a break takes none, because it leads
    // to waiting or to the end of the run.
    UUID next = UUID::random();
    struct Case {
        const char* name;
        ActiveTimerPresetRun from;
        char event;   // f: focus completed, b: break ended, s: next focus started
        Outcome outcome;
        // The last three fields are compared only for advanced rows. A finished step has no run to
        // compare, and a refused one is compared as a whole with its starting run.
        TimerPresetRunPhase phase;
        std::int64_t round;
        bool hasSession;
    };
    // The round goes up when a break ends, not when the next focus starts: break 2 of 4 leads to
    // awaiting focus 3, which leads to focus 3. At break 4 of 4 no round is left, so the run
    // finishes.
    const Case cases[] = {
        {"focus completes", run(TimerPresetRunPhase::focus, 2, 4), 'f', Outcome::advanced, TimerPresetRunPhase::break_, 2, true},
        {"last focus still gets a break", run(TimerPresetRunPhase::focus, 4, 4), 'f', Outcome::advanced, TimerPresetRunPhase::break_, 4, true},
        {"break ends mid-run", run(TimerPresetRunPhase::break_, 2, 4), 'b', Outcome::advanced, TimerPresetRunPhase::awaitingFocus, 3, false},
        {"last break ends the run", run(TimerPresetRunPhase::break_, 4, 4), 'b', Outcome::finished, TimerPresetRunPhase::focus, 0, false},
        {"next focus starts", run(TimerPresetRunPhase::awaitingFocus, 3, 4), 's', Outcome::advanced, TimerPresetRunPhase::focus, 3, true},
        {"completion while awaiting focus", run(TimerPresetRunPhase::awaitingFocus, 3, 4), 'f', Outcome::refused, TimerPresetRunPhase::awaitingFocus, 3, false},
        {"break end during focus", run(TimerPresetRunPhase::focus, 1, 4), 'b', Outcome::refused, TimerPresetRunPhase::focus, 1, true},
        {"start during a break", run(TimerPresetRunPhase::break_, 1, 4), 's', Outcome::refused, TimerPresetRunPhase::break_, 1, true},
    };
    for (const auto& c : cases) {
        TimerPresetRunStep step = c.event == 'f' ? c.from.focusCompleted(next)
                                  : c.event == 'b' ? c.from.breakEnded()
                                                   : c.from.nextFocusStarted(next);
        EXPECT_EQ(step.outcome, c.outcome) << c.name;
        // Has to come before the check that a run is present, since a finished step carries none.
        if (c.outcome == Outcome::finished) {
            EXPECT_FALSE(step.run) << c.name;
            continue;
        }
        ASSERT_TRUE(step.run) << c.name;
        // A refused event hands back the same run, its old session id included.
        if (c.outcome == Outcome::refused) {
            EXPECT_EQ(*step.run, c.from) << c.name;
            continue;
        }
        EXPECT_EQ(step.run->phase, c.phase) << c.name;
        EXPECT_EQ(step.run->currentRound, c.round) << c.name;
        EXPECT_EQ(step.run->currentSessionID, c.hasSession ? std::optional<UUID>(next) : std::nullopt) << c.name;
    }
}

// With one round of one, the first break is already the last, so its end finishes the run
// directly.
TEST(PresetRun, SingleRoundNeverAwaitsFocus) {
    ActiveTimerPresetRun r = run(TimerPresetRunPhase::focus, 1, 1);
    auto afterFocus = r.focusCompleted(UUID::random());
    ASSERT_EQ(afterFocus.outcome, Outcome::advanced);
    EXPECT_EQ(afterFocus.run->breakEnded().outcome, Outcome::finished);
}

TEST(PresetRun, JSONLeavesOutAbsentKeysAndRefusesUnknownPhases) {
    ActiveTimerPresetRun r = run(TimerPresetRunPhase::awaitingFocus, 2, 3);
    r.sourcePresetID = UUID::random();
    r.presetName = "Morning";
    Json json = r.toJSON();
    EXPECT_FALSE(json.contains("focusIntention"));
    EXPECT_FALSE(json.contains("currentSessionID"));
    // The stored spelling of a phase is a format of its own: break_ has its underscore only
    // because break is a C++ keyword, and it is written as "break".
    EXPECT_EQ(json["phase"], "awaitingFocus");
    EXPECT_EQ(ActiveTimerPresetRun::fromJSON(json), r);

    r.phase = TimerPresetRunPhase::break_;
    r.focusIntention = "Write";
    r.currentSessionID = UUID::random();
    json = r.toJSON();
    EXPECT_EQ(json["phase"], "break");
    EXPECT_EQ(ActiveTimerPresetRun::fromJSON(json), r);

    // Phases are matched exactly, so other capitals, an empty text and the enumerator's own
    // spelling are all refused.
    for (const char* phase : {"Break", "paused", "", "break_"}) {
        json["phase"] = phase;
        EXPECT_THROW(ActiveTimerPresetRun::fromJSON(json), DecodingError) << phase;
    }
    // Written afresh because the loop left a bad phase behind, which would throw by itself and
    // hide the missing round.
    json = r.toJSON();
    json.erase("currentRound");
    EXPECT_THROW(ActiveTimerPresetRun::fromJSON(json), DecodingError);
}

TEST(LaunchDraft, OverridesApplyOnlyToTheirPreset) {
    TimerPreset p = morning();
    // The 240 minutes lie above the limit, so the launch gets 180.
    TimerPresetLaunchDraft draft{p.id, UUID::random(), "meadow", "sugi", std::nullopt, 240};

    TimerPresetLaunch applied = TimerPresetLaunch::resolve(p, draft);
    EXPECT_EQ(applied.projectID, *draft.projectID);
    EXPECT_EQ(applied.worldID, "meadow");
    EXPECT_EQ(applied.treeSpeciesID, "sugi");
    EXPECT_EQ(applied.focusMinutes, 180);
    EXPECT_EQ(applied.focusIntention, std::nullopt);   // an absent intention in the draft means none
    EXPECT_EQ(applied.breakMinutes, 10);
    EXPECT_EQ(applied.roundCount, 3);

    draft.focusMinutes = 0;
    EXPECT_EQ(TimerPresetLaunch::resolve(p, draft).focusMinutes, 1);

    // Absent fields fall back to the preset, except the intention, which the draft always decides;
    // here it is also trimmed to "Edit".
    TimerPresetLaunchDraft partial{p.id, std::nullopt, std::nullopt, std::nullopt, "  Edit  ", std::nullopt};
    applied = TimerPresetLaunch::resolve(p, partial);
    EXPECT_EQ(applied.projectID, p.projectID);
    EXPECT_EQ(applied.worldID, p.worldID);
    EXPECT_EQ(applied.treeSpeciesID, "birch");
    EXPECT_EQ(applied.focusMinutes, 50);
    EXPECT_EQ(applied.focusIntention, "Edit");

    // A draft made for another preset is ignored as a whole, so even the intention is the preset's
    // again.
    draft.presetID = UUID::random();
    EXPECT_EQ(TimerPresetLaunch::resolve(p, draft), TimerPresetLaunch::resolve(p, std::nullopt));
    EXPECT_EQ(TimerPresetLaunch::resolve(p, std::nullopt).focusIntention, "Write");
}

TEST(LaunchDraft, RunStartsInRoundOneWithTheEffectiveValues) {
    TimerPreset p = morning();
    // The blank world must not reach the run: resolving turns it into a usable id before the run
    // is started.
    TimerPresetLaunchDraft draft{p.id, std::nullopt, " \n", std::nullopt, "Plan", 30};
    UUID runID = UUID::random(), sessionID = UUID::random();
    EXPECT_EQ(TimerPresetLaunch::resolve(p, draft).worldID, "tannewyk");   // the world the start check sees
    // The preset gives the run its source id and name, while the launch gives the values a draft
    // may change, hence 30 minutes and not 50.
    ActiveTimerPresetRun r = ActiveTimerPresetRun::start(p, TimerPresetLaunch::resolve(p, draft), runID, Date(900), sessionID);
    EXPECT_EQ(r.id, runID);
    EXPECT_EQ(r.sourcePresetID, p.id);
    EXPECT_EQ(r.presetName, "Morning");
    EXPECT_EQ(r.worldID, "tannewyk");
    EXPECT_EQ(r.focusMinutes, 30);
    EXPECT_EQ(r.focusIntention, "Plan");
    EXPECT_EQ(r.startedAt, Date(900));
    EXPECT_EQ(r.currentRound, 1);
    EXPECT_EQ(r.phase, TimerPresetRunPhase::focus);
    EXPECT_EQ(r.currentSessionID, sessionID);
}

TEST(LaunchDraft, JSONAndNormalForm) {
    TimerPresetLaunchDraft draft{UUID::random(), std::nullopt, " ", std::nullopt, "  ", std::nullopt};
    // Blank texts end differently: a blank world becomes the default world, a blank intention
    // becomes absent.
    TimerPresetLaunchDraft normal = draft.normalized();
    EXPECT_EQ(normal.worldID, "tannewyk");
    EXPECT_EQ(normal.focusIntention, std::nullopt);

    Json json = normal.toJSON();
    EXPECT_EQ(json.size(), 2u);   // presetID and worldID
    EXPECT_EQ(TimerPresetLaunchDraft::fromJSON(json), normal);
    // An explicit null reads like a missing key, but the preset id has to be there.
    json["focusMinutes"] = nullptr;
    EXPECT_EQ(TimerPresetLaunchDraft::fromJSON(json), normal);
    json.erase("presetID");
    EXPECT_THROW(TimerPresetLaunchDraft::fromJSON(json), DecodingError);
}
