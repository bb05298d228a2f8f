/*
 * Checks how a focus session is stored and what reading makes of values it cannot use. Writing
 * copies the session as it is, and repairs are made when focusSession() turns the row back into a
 * model value, so raw columns and converted sessions are compared separately. The first test works
 * on rows in memory; the other two go through a database file opened by StoreFixture, which also
 * brings in missing columns and the storage engine's own handling of NaN.
 */
#include "StoreFixture.h"

#include "model/session/FocusSession.h"
#include "persistence/schema/CurrentSchema.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace stored_sessions_test {

using namespace orvane;
using orvane::testing::StoreFixture;

namespace {

// Shared by focus() and the raw insert in the last test, which puts two rows with the same id into
// the table.
const char* kID = "1C9E34B0-7A6D-4C1E-8F00-3D2B1A0C9E01";

// A completed session that needs no repair, so it reads back exactly as written. Each case changes
// a column or two of its row, and any other difference in the result is an error.
FocusSession focus() {
    FocusSession s;
    s.id = UUID::fromString(kID);
    s.projectId = UUID::fromString("11111111-1111-1111-1111-111111111111");
    s.worldID = "tannewyk";
    s.startedAt = Date(1000);
    s.endedAt = Date(2500);
    s.plannedDurationSeconds = 1500;
    s.runtimeDurationSeconds = 1500;
    s.rewardTreeSpeciesID = "birch";
    s.focusIntention = "Write the report";
    s.timerPresetID = UUID::fromString("1C9E34B0-7A6D-4C1E-8F00-3D2B1A0C9E02");
    s.timerPresetRunID = UUID::fromString("1C9E34B0-7A6D-4C1E-8F00-3D2B1A0C9E03");
    s.timerPresetName = "Morning";
    s.timerPresetRound = 2;
    s.timerPresetRoundCount = 4;
    s.actualDurationSeconds = 1500;
    s.status = SessionStatus::completed;
    s.generatedObjectId = UUID::fromString("1C9E34B0-7A6D-4C1E-8F00-3D2B1A0C9E04");
    return s;
}

} // namespace

TEST(StoredSessions, ReadingRepairsWhatItCannotUse) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The function stored alters the row and expected alters the session that should come out of
    // it. An empty expected means that the repaired value is the one focus() already has, such as
    // the "tannewyk" world or the focus kind.
    struct Case {
        const char* what;
        std::function<void(PersistentFocusSession&)> stored;
        std::function<void(FocusSession&)> expected;
    };
    // An unknown kind reads as focus, but an unknown status reads as cancelled, so a damaged row
    // is not taken for a finished session. Planned and runtime lengths are raised to at least 1,
    // NaN included, while the elapsed time passes through even when negative. An intention is
    // trimmed before it is cut, so 130 letters inside spaces give exactly 120 letters.
    std::vector<Case> cases{
        {"no world", [](auto& r) { r.worldID.reset(); }, [](auto&) {}},
        {"empty world", [](auto& r) { r.worldID = ""; }, [](auto&) {}},
        {"blank world", [](auto& r) { r.worldID = " \n\t "; }, [](auto&) {}},
        {"padded world", [](auto& r) { r.worldID = " forest\n"; }, [](auto& s) { s.worldID = "forest"; }},
        {"kind in other case", [](auto& r) { r.kindRawValue = "ShortBreak"; }, [](auto&) {}},
        {"unknown kind", [](auto& r) { r.kindRawValue = "nap"; }, [](auto&) {}},
        {"unknown status", [](auto& r) { r.statusRawValue = "Completed"; },
         [](auto& s) { s.status = SessionStatus::cancelled; }},
        {"paused", [](auto& r) { r.statusRawValue = "paused"; }, [](auto& s) { s.status = SessionStatus::paused; }},
        {"planned 0", [](auto& r) { r.plannedDurationSeconds = 0; }, [](auto& s) { s.plannedDurationSeconds = 1; }},
        {"planned -30", [](auto& r) { r.plannedDurationSeconds = -30; }, [](auto& s) { s.plannedDurationSeconds = 1; }},
        {"planned NaN", [nan](auto& r) { r.plannedDurationSeconds = nan; }, [](auto& s) { s.plannedDurationSeconds = 1; }},
        {"no runtime", [](auto& r) { r.runtimeDurationSeconds.reset(); }, [](auto&) {}},
        {"no runtime, planned 0",
         [](auto& r) {
             // A missing runtime takes the planned length, and here that is 0, so both read as 1.
             // In the case before this one, the planned 1500 equals the runtime, which is why
             // nothing changes there.
             r.runtimeDurationSeconds.reset();
             r.plannedDurationSeconds = 0;
         },
         [](auto& s) { s.plannedDurationSeconds = s.runtimeDurationSeconds = 1; }},
        {"runtime 0.5", [](auto& r) { r.runtimeDurationSeconds = 0.5; }, [](auto& s) { s.runtimeDurationSeconds = 1; }},
        {"break with reward and intention", [](auto& r) { r.kindRawValue = "longBreak"; },
         [](auto& s) {
             // Breaks earn no tree and have no intention, so both are dropped on reading although
             // the row still holds them.
             s.kind = SessionKind::longBreak;
             s.rewardTreeSpeciesID.reset();
             s.focusIntention.reset();
         }},
        {"blank intention", [](auto& r) { r.focusIntention = "  \n "; }, [](auto& s) { s.focusIntention.reset(); }},
        {"long intention", [](auto& r) { r.focusIntention = "  " + std::string(130, 'x') + " "; },
         [](auto& s) { s.focusIntention = std::string(120, 'x'); }},
        {"negative elapsed time", [](auto& r) { r.actualDurationSeconds = -40; },
         [](auto& s) { s.actualDurationSeconds = -40; }},
    };
    for (const auto& c : cases) {
        PersistentFocusSession row(focus());
        c.stored(row);
        FocusSession expected = focus();
        c.expected(expected);
        EXPECT_EQ(row.focusSession(), expected) << c.what;
    }
}

TEST(StoredSessions, WritingStoresTheRecordAsItIsAndANormalRecordComesBackWhole) {
    StoreFixture f;
    auto store = f.open();
    // Each of these values would be repaired on reading: the padded world, the overlong intention,
    // and the reward on a break. The row's raw columns must still hold them as given, so the
    // repair loses nothing in the file.
    FocusSession untidy = focus();
    untidy.id = UUID::fromString("1C9E34B0-7A6D-4C1E-8F00-3D2B1A0C9E09");
    untidy.worldID = " tannewyk ";
    untidy.focusIntention = std::string(130, 'y');
    untidy.kind = SessionKind::shortBreak;
    store->mainContext().insert(PersistentFocusSession(focus()));
    store->mainContext().insert(PersistentFocusSession(untidy));
    store->save();

    auto reopened = f.open();
    auto rows = reopened->fetchRows<PersistentFocusSession>();
    ASSERT_EQ(rows.size(), 2u);
    std::vector<UUID> streamed;
    // Streaming must yield the rows in the order they were inserted, each with its row id set.
    reopened->mainContext().forEach<PersistentFocusSession>([&](PersistentFocusSession&& row) {
        EXPECT_TRUE(row.rowID);
        streamed.push_back(row.id);
    });
    EXPECT_EQ(streamed, (std::vector<UUID>{focus().id, untidy.id}));
    EXPECT_EQ(rows[0].focusSession(), focus());
    EXPECT_EQ(rows[1].worldID, " tannewyk ");
    EXPECT_EQ(rows[1].focusIntention, std::string(130, 'y'));
    EXPECT_EQ(rows[1].rewardTreeSpeciesID, "birch");
    EXPECT_EQ(rows[1].kindRawValue, "shortBreak");
    EXPECT_EQ(rows[1].statusRawValue, "completed");
}

TEST(StoredSessions, MissingValuesInARowReadAsTheirFallbacks) {
    StoreFixture f;
    auto store = f.open();
    // A NaN length is kept as NULL by the storage engine.
    FocusSession odd = focus();
    odd.plannedDurationSeconds = std::numeric_limits<double>::quiet_NaN();
    store->mainContext().insert(PersistentFocusSession(odd));
    store->save();
    // Supplies nothing but the id, which the first row already uses. The table accepts the repeat,
    // so two rows come back.
    f.database().exec(std::string("INSERT INTO PersistentFocusSession (id) VALUES ('") + kID + "')");

    auto rows = store->fetchRows<PersistentFocusSession>();
    ASSERT_EQ(rows.size(), 2u);
    // Only the planned length was lost, so it reads as 1. The stored runtime of 1500 is kept and
    // not derived from the repaired planned length.
    EXPECT_EQ(rows[0].focusSession().plannedDurationSeconds, 1);
    EXPECT_EQ(rows[0].focusSession().runtimeDurationSeconds, 1500);

    // The bare row yields a complete session: default world, focus kind, lengths of 1 and a start
    // at 0. Being cancelled with no elapsed time, it adds nothing to the focus total.
    auto bare = rows[1].focusSession();
    EXPECT_EQ(bare.id, UUID::fromString(kID));
    EXPECT_EQ(bare.worldID, "tannewyk");
    EXPECT_EQ(bare.kind, SessionKind::focus);
    EXPECT_EQ(bare.status, SessionStatus::cancelled);
    EXPECT_EQ(bare.plannedDurationSeconds, 1);
    EXPECT_EQ(bare.runtimeDurationSeconds, 1);
    EXPECT_EQ(bare.actualDurationSeconds, 0);
    EXPECT_EQ(bare.startedAt, Date(0));
    EXPECT_FALSE(bare.endedAt);
    EXPECT_FALSE(bare.generatedObjectId);
}

} // namespace stored_sessions_test
