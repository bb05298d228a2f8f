/*
 * Takes a timer preset from the user's launch choices through its rounds of focus and break.
 * TimerPresetLaunch::resolve() merges a preset with an optional draft, and start() turns the
 * result into a run in round 1. From there the step methods move the run from focus to break, then
 * to awaiting focus, then back to focus, until the break of the last round ends it. Each step is
 * const and answers with a changed copy, so it takes effect only if the caller keeps the returned
 * run. The JSON functions store and reload both runs and drafts.
 */
#include "model/presets/ActiveTimerPresetRun.h"

#include "model/JsonEnum.h"
#include "model/presets/TimerPreset.h"
#include "model/presets/TimerPresetLaunchDraft.h"
#include "model/registry/WorldRegistry.h"
#include "model/session/FocusIntention.h"

#include <algorithm>

namespace orvane {

using platform::json::ObjectReader;
using platform::json::ObjectWriter;

// These strings are the stored form. Changing one makes runs saved under the old string fail to
// load, because json_enum::decode() throws on a string it cannot match.
std::string_view toString(TimerPresetRunPhase phase) {
    switch (phase) {
    case TimerPresetRunPhase::focus: return "focus";
    case TimerPresetRunPhase::break_: return "break";
    case TimerPresetRunPhase::awaitingFocus: return "awaitingFocus";
    }
    // Reached only with a value outside the enumerators, such as one made by a cast.
    return "focus";
}

std::optional<TimerPresetRunPhase> timerPresetRunPhaseFromString(std::string_view text) {
    // A new phase has to be added to this list as well as to toString(); otherwise it would be
    // written but not read back.
    for (auto phase : {TimerPresetRunPhase::focus, TimerPresetRunPhase::break_, TimerPresetRunPhase::awaitingFocus})
        if (toString(phase) == text) return phase;
    return std::nullopt;
}

// Counts are taken as stored, with no check that currentRound lies within roundCount. An unknown
// phase throws instead of falling back to focus.
ActiveTimerPresetRun ActiveTimerPresetRun::fromJSON(const Json& json) {
    ObjectReader r(json, "ActiveTimerPresetRun");
    ActiveTimerPresetRun run;
    run.id = r.required<UUID>("id");
    run.sourcePresetID = r.required<UUID>("sourcePresetID");
    run.presetName = r.required<std::string>("presetName");
    run.focusMinutes = r.required<std::int64_t>("focusMinutes");
    run.breakMinutes = r.required<std::int64_t>("breakMinutes");
    run.roundCount = r.required<std::int64_t>("roundCount");
    run.projectID = r.required<UUID>("projectID");
    run.worldID = r.required<std::string>("worldID");
    run.treeSpeciesID = r.required<std::string>("treeSpeciesID");
    run.focusIntention = r.optional<std::string>("focusIntention");
    run.startedAt = r.required<Date>("startedAt");
    run.currentRound = r.required<std::int64_t>("currentRound");
    run.phase = json_enum::required<TimerPresetRunPhase>(r, "phase", timerPresetRunPhaseFromString);
    run.currentSessionID = r.optional<UUID>("currentSessionID");
    return run;
}

Json ActiveTimerPresetRun::toJSON() const {
    return ObjectWriter("ActiveTimerPresetRun")
        .set("id", id)
        .set("sourcePresetID", sourcePresetID)
        .set("presetName", presetName)
        .set("focusMinutes", focusMinutes)
        .set("breakMinutes", breakMinutes)
        .set("roundCount", roundCount)
        .set("projectID", projectID)
        .set("worldID", worldID)
        .set("treeSpeciesID", treeSpeciesID)
        .setOptional("focusIntention", focusIntention)
        .set("startedAt", startedAt)
        .set("currentRound", currentRound)
        .setJson("phase", json_enum::encode(phase))
        .setOptional("currentSessionID", currentSessionID)
        .take();
}

// While a focus is awaited, breakEnded() has already moved currentRound on, so the title names the
// coming round: after the break of round 2 of 4 it reads "Focus 3 of 4 ready".
std::string ActiveTimerPresetRun::phaseTitle() const {
    std::string counts = std::to_string(currentRound) + " of " + std::to_string(roundCount);
    switch (phase) {
    case TimerPresetRunPhase::focus: return "Focus " + counts;
    case TimerPresetRunPhase::break_: return "Break " + counts;
    case TimerPresetRunPhase::awaitingFocus: return "Focus " + counts + " ready";
    }
    return "Focus " + counts;
}

// Only the id and name come from the preset. The lengths, project, world, species and intention
// come from the launch, so the draft's changes last for the whole run.
ActiveTimerPresetRun ActiveTimerPresetRun::start(const TimerPreset& preset, const TimerPresetLaunch& launch, UUID runID,
                                                 Date now, UUID firstFocusSessionID) {
    ActiveTimerPresetRun run;
    run.id = runID;
    run.sourcePresetID = preset.id;
    run.presetName = preset.name;
    run.focusMinutes = launch.focusMinutes;
    run.breakMinutes = launch.breakMinutes;
    run.roundCount = launch.roundCount;
    run.projectID = launch.projectID;
    // A launch can be filled in without resolve(), so a blank world is replaced here too.
    run.worldID = worldIDOrDefault(launch.worldID);
    run.treeSpeciesID = launch.treeSpeciesID;
    run.focusIntention = launch.focusIntention;
    run.startedAt = now;
    run.currentRound = 1;
    run.phase = TimerPresetRunPhase::focus;
    run.currentSessionID = firstFocusSessionID;
    return run;
}

// The round number stays the same, since a break belongs to the round whose focus it follows.
TimerPresetRunStep ActiveTimerPresetRun::focusCompleted(UUID breakSessionID) const {
    if (phase != TimerPresetRunPhase::focus) return {TimerPresetRunStep::Outcome::refused, *this};
    ActiveTimerPresetRun next = *this;
    next.phase = TimerPresetRunPhase::break_;   // a break follows every round, the last one too
    next.currentSessionID = breakSessionID;
    return {TimerPresetRunStep::Outcome::advanced, next};
}

TimerPresetRunStep ActiveTimerPresetRun::breakEnded() const {
    if (phase != TimerPresetRunPhase::break_) return {TimerPresetRunStep::Outcome::refused, *this};
    // With 4 rounds, a break ending in round 4 finishes the run, while one ending in round 2 leads
    // to round 3. Using >= also ends a loaded run whose round is already past its count.
    if (currentRound >= roundCount) return {TimerPresetRunStep::Outcome::finished, std::nullopt};
    ActiveTimerPresetRun next = *this;
    next.currentRound += 1;
    next.phase = TimerPresetRunPhase::awaitingFocus;
    // No session runs between the break and the next focus; nextFocusStarted() fills this in
    // again.
    next.currentSessionID.reset();
    return {TimerPresetRunStep::Outcome::advanced, next};
}

// Does not count the round up, because breakEnded() has already done so.
TimerPresetRunStep ActiveTimerPresetRun::nextFocusStarted(UUID focusSessionID) const {
    if (phase != TimerPresetRunPhase::awaitingFocus) return {TimerPresetRunStep::Outcome::refused, *this};
    ActiveTimerPresetRun next = *this;
    next.phase = TimerPresetRunPhase::focus;
    next.currentSessionID = focusSessionID;
    return {TimerPresetRunStep::Outcome::advanced, next};
}

// Only the preset id must be present. Nothing is normalised on reading; resolve() does that when
// the draft is used.
TimerPresetLaunchDraft TimerPresetLaunchDraft::fromJSON(const Json& json) {
    ObjectReader r(json, "TimerPresetLaunchDraft");
    TimerPresetLaunchDraft d;
    d.presetID = r.required<UUID>("presetID");
    d.projectID = r.optional<UUID>("projectID");
    d.worldID = r.optional<std::string>("worldID");
    d.treeSpeciesID = r.optional<std::string>("treeSpeciesID");
    d.focusIntention = r.optional<std::string>("focusIntention");
    d.focusMinutes = r.optional<std::int64_t>("focusMinutes");
    return d;
}

Json TimerPresetLaunchDraft::toJSON() const {
    return ObjectWriter("TimerPresetLaunchDraft")
        .set("presetID", presetID)
        .setOptional("projectID", projectID)
        .setOptional("worldID", worldID)
        .setOptional("treeSpeciesID", treeSpeciesID)
        .setOptional("focusIntention", focusIntention)
        .setOptional("focusMinutes", focusMinutes)
        .take();
}

TimerPresetLaunchDraft TimerPresetLaunchDraft::normalized() const {
    TimerPresetLaunchDraft d = *this;
    // An absent world stays absent so that resolve() can take the preset's. Filling in the default
    // here would override the preset's choice.
    if (d.worldID) d.worldID = worldIDOrDefault(*d.worldID);
    d.focusIntention = normalizedFocusIntention(d.focusIntention);
    return d;
}

TimerPresetLaunch TimerPresetLaunch::resolve(const TimerPreset& preset, const std::optional<TimerPresetLaunchDraft>& draft) {
    TimerPresetLaunch launch;
    launch.breakMinutes = preset.breakMinutes;
    launch.roundCount = preset.roundCount;
    // A draft left over from another preset is ignored as a whole, not merged field by field.
    if (draft && draft->presetID == preset.id) {
        // In its normal form whoever wrote it: a stored draft may come from an earlier program.
        TimerPresetLaunchDraft d = draft->normalized();
        launch.projectID = d.projectID.value_or(preset.projectID);
        launch.worldID = d.worldID.value_or(preset.worldID);
        launch.treeSpeciesID = d.treeSpeciesID.value_or(preset.treeSpeciesID);
        // A draft asking for 240 minutes gets 180 and one asking for 0 gets 1. Without a draft
        // value the preset's minutes pass through unclamped, so the preset should already be in
        // its normal form.
        launch.focusMinutes = d.focusMinutes ? std::clamp<std::int64_t>(*d.focusMinutes, 1, 180) : preset.focusMinutes;
        launch.focusIntention = d.focusIntention;
    } else {
        launch.projectID = preset.projectID;
        launch.worldID = preset.worldID;
        launch.treeSpeciesID = preset.treeSpeciesID;
        launch.focusMinutes = preset.focusMinutes;
        // The draft branch gets its intention normalised by normalized(); this one has to do it
        // itself.
        launch.focusIntention = normalizedFocusIntention(preset.focusIntention);
    }
    // Trimmed before anything looks the world up, so a blank one is the default world there too.
    launch.worldID = worldIDOrDefault(launch.worldID);
    return launch;
}

} // namespace orvane
