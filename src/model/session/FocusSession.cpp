/*
 * Reads and writes a session as JSON and works out its elapsed time, progress, remaining time and
 * expected end. While runs() holds, the wall-clock time since lastStartedAt, scaled by planned
 * over runtime length, is added to the seconds in actualDurationSeconds; otherwise those seconds
 * count alone. The sum is not stored back here. fromJSON raises both lengths to at least one
 * second, which keeps the divisions away from zero.
 */
#include "model/session/FocusSession.h"

#include "model/JsonEnum.h"
#include "model/registry/WorldRegistry.h"
#include "model/session/FocusIntention.h"

#include <cmath>

namespace orvane {

using platform::json::ObjectReader;
using platform::json::ObjectWriter;

namespace {
// Raises a length to at least one second.
double atLeastOne(double seconds) { return seconds >= 1 ? seconds : 1; }
} // namespace

FocusSession FocusSession::fromJSON(const Json& json) {
    ObjectReader r(json, "FocusSession");
    FocusSession s;
    s.id = r.required<UUID>("id");
    s.projectId = r.optional<UUID>("projectId");
    // A missing or blank world id becomes the default one; an id the registry does not know is
    // kept.
    s.worldID = worldIDOrDefault(r.value<std::string>("worldID", ""));
    s.startedAt = r.required<Date>("startedAt");
    s.endedAt = r.optional<Date>("endedAt");
    s.kind = json_enum::optional<SessionKind>(r, "kind", sessionKindFromString).value_or(SessionKind::focus);
    s.plannedDurationSeconds = atLeastOne(r.required<double>("plannedDurationSeconds"));
    // The planned length must be read first, as it is the fallback: with both equal, time runs at
    // normal speed.
    s.runtimeDurationSeconds = atLeastOne(r.value<double>("runtimeDurationSeconds", s.plannedDurationSeconds));
    s.rewardTreeSpeciesID = r.optional<std::string>("rewardTreeSpeciesID");
    s.focusIntention = normalizedFocusIntention(r.optional<std::string>("focusIntention"));
    s.timerPresetID = r.optional<UUID>("timerPresetID");
    s.timerPresetRunID = r.optional<UUID>("timerPresetRunID");
    s.timerPresetName = r.optional<std::string>("timerPresetName");
    s.timerPresetRound = r.optional<std::int64_t>("timerPresetRound");
    s.timerPresetRoundCount = r.optional<std::int64_t>("timerPresetRoundCount");
    s.actualDurationSeconds = r.required<double>("actualDurationSeconds");
    s.lastStartedAt = r.optional<Date>("lastStartedAt");
    s.status = json_enum::required<SessionStatus>(r, "status", sessionStatusFromString);
    s.generatedObjectId = r.optional<UUID>("generatedObjectId");
    return s;
}

Json FocusSession::toJSON() const {
    ObjectWriter w("FocusSession");
    w.set("id", id)
        .setOptional("projectId", projectId)
        .set("worldID", worldID)
        .set("startedAt", startedAt)
        .setOptional("endedAt", endedAt)
        .setJson("kind", json_enum::encode(kind))
        .set("plannedDurationSeconds", plannedDurationSeconds)
        .set("runtimeDurationSeconds", runtimeDurationSeconds)
        .setOptional("rewardTreeSpeciesID", rewardTreeSpeciesID)
        .setOptional("focusIntention", focusIntention)
        .setOptional("timerPresetID", timerPresetID)
        .setOptional("timerPresetRunID", timerPresetRunID)
        .setOptional("timerPresetName", timerPresetName)
        .setOptional("timerPresetRound", timerPresetRound)
        .setOptional("timerPresetRoundCount", timerPresetRoundCount)
        .set("actualDurationSeconds", actualDurationSeconds)
        .setOptional("lastStartedAt", lastStartedAt)
        .setJson("status", json_enum::encode(status))
        .setOptional("generatedObjectId", generatedObjectId);
    return w.take();
}

bool FocusSession::runs() const { return status == SessionStatus::running && lastStartedAt.has_value(); }

double FocusSession::elapsedSeconds(Date now) const {
    if (!runs()) return actualDurationSeconds;
    // With 1500 planned and 60 runtime seconds the rate is 25, so 10 seconds after a start with
    // 100 already counted this gives 350.
    return actualDurationSeconds + (now - *lastStartedAt) * (plannedDurationSeconds / runtimeDurationSeconds);
}

double FocusSession::progress(Date now) const {
    double q;
    if (runs()) {
        double elapsed = elapsedSeconds(now);
        if (elapsed < 0) elapsed = 0;
        q = elapsed / plannedDurationSeconds;
    } else {
        q = actualDurationSeconds / plannedDurationSeconds;
    }
    // NaN must be caught here, since the test below would turn it into 1 and show a finished
    // session.
    if (std::isnan(q) || q < 0) q = 0;
    return q < 1 ? q : 1;
}

double FocusSession::remainingSeconds(Date now) const {
    double value;
    if (runs()) {
        double elapsed = elapsedSeconds(now);
        // A clock set back before the start, giving -30 for instance, leaves the full planned
        // length and not more.
        value = elapsed >= 0 ? plannedDurationSeconds - elapsed : plannedDurationSeconds;
    } else {
        value = plannedDurationSeconds - actualDurationSeconds;
    }
    return value > 0 ? value : 0;   // a NaN fails the test and gives 0 too
}

std::optional<Date> FocusSession::expectedEndDate() const {
    if (!runs()) return std::nullopt;
    double left = plannedDurationSeconds - actualDurationSeconds;
    if (left < 0) left = 0;
    // Dividing by the rate turns nominal seconds into wall-clock ones: 1500 left at rate 25 end 60
    // seconds after lastStartedAt. With nothing left, the end is lastStartedAt itself.
    return *lastStartedAt + left / (plannedDurationSeconds / runtimeDurationSeconds);
}

} // namespace orvane
