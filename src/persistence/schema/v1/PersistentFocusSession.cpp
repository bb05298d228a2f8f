/*
 * Carries a focus session between the model and its stored row. On the way out the constructor
 * copies the model's values and write() emits them; on the way in read() fills the fields, giving
 * missing required columns a fallback, and focusSession() then repairs what it converts. read()
 * and write() name no columns, so both have to follow the order of entity() exactly. The kind and
 * status lookups are static because the session summary converts its raw values through them too.
 */
#include "persistence/schema/v1/PersistentFocusSession.h"

#include "model/session/FocusIntention.h"
#include "model/session/FocusSession.h"
#include "persistence/store/RowReader.h"
#include "persistence/store/RowWriter.h"
#include "platform/foundation/Text.h"

#include <cmath>
#include <limits>

namespace orvane::ORVANESchemaV1 {

namespace {
// Marks a planned length the row did not have, until atLeastOneSecond() turns it into one second.
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

// At least one second; a duration that is not a number (a NaN was written, which the store keeps
// as NULL) counts as one second.
double atLeastOneSecond(double seconds) { return std::isnan(seconds) ? 1 : std::fmax(seconds, 1); }
} // namespace

// Built once, on the first call, and then shared. The order of this list is the contract for
// read() and write(); two neighbours of the same type, such as timerPresetRound and
// timerPresetRoundCount, could be swapped in one of them without any compile error.
const EntityDescription& PersistentFocusSession::entity() {
    static const EntityDescription description{
        "PersistentFocusSession",
        {
            {"id", AttributeType::uuid},
            {"projectId", AttributeType::uuid, true},
            {"worldID", AttributeType::string, true},
            {"startedAt", AttributeType::date},
            {"endedAt", AttributeType::date, true},
            {"kindRawValue", AttributeType::string},
            {"plannedDurationSeconds", AttributeType::real},
            {"runtimeDurationSeconds", AttributeType::real, true},
            {"rewardTreeSpeciesID", AttributeType::string, true},
            {"focusIntention", AttributeType::string, true},
            {"timerPresetID", AttributeType::uuid, true},
            {"timerPresetRunID", AttributeType::uuid, true},
            {"timerPresetName", AttributeType::string, true},
            {"timerPresetRound", AttributeType::integer, true},
            {"timerPresetRoundCount", AttributeType::integer, true},
            {"actualDurationSeconds", AttributeType::real},
            {"lastStartedAt", AttributeType::date, true},
            {"statusRawValue", AttributeType::string},
            {"generatedObjectId", AttributeType::uuid, true},
        }};
    return description;
}

PersistentFocusSession PersistentFocusSession::read(RowReader& row) {
    PersistentFocusSession s;
    // Missing required values: no id reads as one of the row's own, no start as the reference date, no kind
    // or status as the empty text (focus and cancelled on conversion), no planned length as not a
    // number (one second on conversion), no elapsed time as none elapsed.
    s.id = row.identity();
    s.projectId = row.uuid();
    s.worldID = row.string();
    s.startedAt = row.date().value_or(Date{});
    s.endedAt = row.date();
    s.kindRawValue = row.string().value_or("");
    // Kept as NaN rather than raised here, so that focusSession() remains the one place where
    // durations are limited.
    s.plannedDurationSeconds = row.real().value_or(notANumber);
    s.runtimeDurationSeconds = row.real();
    s.rewardTreeSpeciesID = row.string();
    s.focusIntention = row.string();
    s.timerPresetID = row.uuid();
    s.timerPresetRunID = row.uuid();
    s.timerPresetName = row.string();
    s.timerPresetRound = row.integer();
    s.timerPresetRoundCount = row.integer();
    s.actualDurationSeconds = row.real().value_or(0);
    s.lastStartedAt = row.date();
    s.statusRawValue = row.string().value_or("");
    s.generatedObjectId = row.uuid();
    return s;
}

// Emits one value per column of entity(), in its order. An absent optional still needs its call,
// since skipping it would shift each later value into the wrong column.
void PersistentFocusSession::write(RowWriter& row) const {
    row.uuid(id);
    row.uuid(projectId);
    row.string(worldID);
    row.date(startedAt);
    row.date(endedAt);
    row.string(kindRawValue);
    row.real(plannedDurationSeconds);
    row.real(runtimeDurationSeconds);
    row.string(rewardTreeSpeciesID);
    row.string(focusIntention);
    row.uuid(timerPresetID);
    row.uuid(timerPresetRunID);
    row.string(timerPresetName);
    row.integer(timerPresetRound);
    row.integer(timerPresetRoundCount);
    row.real(actualDurationSeconds);
    row.date(lastStartedAt);
    row.string(statusRawValue);
    row.uuid(generatedObjectId);
}

// Kind and status are stored as text, so the words toString() gives have to stay readable by the
// FromString lookups below; a renamed one would make old rows fall back to focus or cancelled.
// rowID is left empty here.
PersistentFocusSession::PersistentFocusSession(const FocusSession& session)
    : id(session.id),
      projectId(session.projectId),
      worldID(session.worldID),
      startedAt(session.startedAt),
      endedAt(session.endedAt),
      kindRawValue(toString(session.kind)),
      plannedDurationSeconds(session.plannedDurationSeconds),
      runtimeDurationSeconds(session.runtimeDurationSeconds),
      rewardTreeSpeciesID(session.rewardTreeSpeciesID),
      focusIntention(session.focusIntention),
      timerPresetID(session.timerPresetID),
      timerPresetRunID(session.timerPresetRunID),
      timerPresetName(session.timerPresetName),
      timerPresetRound(session.timerPresetRound),
      timerPresetRoundCount(session.timerPresetRoundCount),
      actualDurationSeconds(session.actualDurationSeconds),
      lastStartedAt(session.lastStartedAt),
      statusRawValue(toString(session.status)),
      generatedObjectId(session.generatedObjectId) {}

// The fallback also decides what the row keeps on conversion: a session whose kind is unknown
// counts as focus and so retains its tree species and intention.
SessionKind PersistentFocusSession::kind(std::string_view rawValue) {
    return sessionKindFromString(rawValue).value_or(SessionKind::focus);
}

// The fallback covers the empty text that read() gives for a missing status as well as words the
// lookup does not know.
SessionStatus PersistentFocusSession::status(std::string_view rawValue) {
    return sessionStatusFromString(rawValue).value_or(SessionStatus::cancelled);
}

// Builds the model's session from the row without changing the row itself. World, kind, status,
// the two planned lengths and the focus-only fields are adjusted; the rest is copied as stored.
FocusSession PersistentFocusSession::focusSession() const {
    FocusSession s;
    s.id = id;
    s.projectId = projectId;
    // Trimming comes before the empty check so that a world of blanks only is caught too: an
    // absent world, an empty one and one of three spaces all end as "tannewyk".
    s.worldID = platform::text::trimmed(worldID.value_or("tannewyk"));
    if (s.worldID.empty()) s.worldID = "tannewyk";
    s.startedAt = startedAt;
    s.endedAt = endedAt;
    s.kind = kind(kindRawValue);
    s.plannedDurationSeconds = atLeastOneSecond(plannedDurationSeconds);
    // An absent runtime length takes the stored planned length and is then limited in the same
    // way: with 1500 planned it becomes 1500, with NaN planned it becomes 1. A runtime that is
    // present wins even when it is too small, so a stored 0 gives 1 and not the planned length.
    s.runtimeDurationSeconds = atLeastOneSecond(runtimeDurationSeconds.value_or(plannedDurationSeconds));
    // Tested on the converted kind, not the raw text. Any other kind drops a species or intention
    // the row may still hold.
    bool isFocus = s.kind == SessionKind::focus;
    s.rewardTreeSpeciesID = isFocus ? rewardTreeSpeciesID : std::nullopt;
    s.focusIntention = isFocus ? normalizedFocusIntention(focusIntention) : std::nullopt;
    s.timerPresetID = timerPresetID;
    s.timerPresetRunID = timerPresetRunID;
    s.timerPresetName = timerPresetName;
    s.timerPresetRound = timerPresetRound;
    s.timerPresetRoundCount = timerPresetRoundCount;
    // Not raised to one second like the lengths above, since a session may have no elapsed time
    // yet.
    s.actualDurationSeconds = actualDurationSeconds;
    s.lastStartedAt = lastStartedAt;
    s.status = status(statusRawValue);
    s.generatedObjectId = generatedObjectId;
    return s;
}

} // namespace orvane::ORVANESchemaV1
