/*
 * Checks the rules a timer preset has to meet when it is tidied, stored, saved, started and
 * listed. Tidying and reading are separate steps: JSON is read without correcting values, and the
 * save check is given names that were normalized first. The save and start checks return an
 * optional error, where no value means the preset may go ahead. Each test builds its presets with
 * the helper below and changes only the fields it is about.
 */
#include "model/presets/TimerPreset.h"
#include "model/projects/FocusProject.h"
#include "model/registry/WorldRegistry.h"
#include "platform/foundation/Json.h"

#include <gtest/gtest.h>

using namespace orvane;
using platform::json::DecodingError;

namespace {
// Each call gives a new id, so two presets with the same name count as different rows in the save
// check. The creation time lies before the update time, as the normal form requires.
TimerPreset preset(const std::string& name) {
    TimerPreset p;
    p.id = UUID::random();
    p.name = name;
    p.focusMinutes = 25;
    p.breakMinutes = 5;
    p.roundCount = 4;
    p.projectID = FocusProject::defaultProjects()[0].id;
    p.createdAt = Date(100);
    p.updatedAt = Date(200);
    return p;
}
} // namespace

TEST(TimerPresetNormalForm, ClampsTrimsAndCuts) {
    // Trimming comes before cutting to 30 characters. Cut first, the two leading spaces would
    // count and only 28 letters would remain.
    TimerPreset p = preset("  " + std::string(31, 'n') + "\n");
    p.focusMinutes = 0;
    p.breakMinutes = 90;
    p.roundCount = 20;
    p.focusIntention = " \t ";
    p.worldID = "  ";
    p.sortOrder = -3;
    // An update time before the creation time is raised to it, here from 50 to 100.
    p.updatedAt = Date(50);
    TimerPreset n = p.normalized();
    EXPECT_EQ(n.name, std::string(30, 'n'));
    EXPECT_EQ(n.focusMinutes, 1);
    EXPECT_EQ(n.breakMinutes, 60);
    EXPECT_EQ(n.roundCount, 12);
    EXPECT_EQ(n.focusIntention, std::nullopt);
    EXPECT_EQ(n.worldID, "tannewyk");
    EXPECT_EQ(n.sortOrder, 0);
    EXPECT_EQ(n.updatedAt, Date(100));
    EXPECT_EQ(n.id, p.id);

    // The other end of each range: focus runs from 1 to 180 minutes, a break from 1 to 60, and
    // rounds from 1 to 12.
    p.focusMinutes = 500;
    p.breakMinutes = -4;
    p.roundCount = 0;
    n = p.normalized();
    EXPECT_EQ(n.focusMinutes, 180);
    EXPECT_EQ(n.breakMinutes, 1);
    EXPECT_EQ(n.roundCount, 1);

    // The engine's part leaves world, order and times alone.
    TimerPreset e = p.withNormalizedEditableFields();
    // The raw values are still there because normalized() returns a copy and leaves its preset as
    // it was.
    EXPECT_EQ(e.worldID, "  ");
    EXPECT_EQ(e.sortOrder, -3);
    EXPECT_EQ(e.updatedAt, Date(50));
}

TEST(TimerPresetJSON, IntentionOptionalEverythingElseRequired) {
    TimerPreset p = preset("Morning");
    Json json = p.toJSON();
    EXPECT_FALSE(json.contains("focusIntention"));
    EXPECT_EQ(TimerPreset::fromJSON(json), p);
    json["focusIntention"] = nullptr;
    EXPECT_EQ(TimerPreset::fromJSON(json).focusIntention, std::nullopt);

    p.focusIntention = "Write";
    EXPECT_EQ(TimerPreset::fromJSON(p.toJSON()), p);

    // Read as stored: no clamping on reading.
    json = p.toJSON();
    json["focusMinutes"] = 500;
    EXPECT_EQ(TimerPreset::fromJSON(json).focusMinutes, 500);

    for (const char* key : {"id", "name", "focusMinutes", "breakMinutes", "roundCount", "projectID", "worldID",
                            "treeSpeciesID", "sortOrder", "createdAt", "updatedAt"}) {
        // Starts from complete JSON on each pass, so exactly one key is missing and the error can
        // only come from that one.
        Json missing = p.toJSON();
        missing.erase(key);
        EXPECT_THROW(TimerPreset::fromJSON(missing), DecodingError) << key;
    }
    json = p.toJSON();
    // A number written as text is refused, not converted.
    json["roundCount"] = "4";
    EXPECT_THROW(TimerPreset::fromJSON(json), DecodingError);
}

// Names are compared without regard to case or accents, but as a whole: "CAFE" collides with
// "Café", "Cafes" does not. A name of blanks only is empty once normalized.
TEST(TimerPresetSaveCheck, EmptyAndDuplicateNames) {
    TimerPreset stored = preset("Café");
    std::vector<TimerPreset> all{stored};
    EXPECT_EQ(timerPresetSaveError(preset(" \n ").normalized(), all), TimerPresetValidationError::emptyName);
    for (const char* name : {"café", "CAFE", "Cafe"})
        EXPECT_EQ(timerPresetSaveError(preset(name).normalized(), all), TimerPresetValidationError::duplicateName) << name;
    EXPECT_EQ(timerPresetSaveError(preset("Cafes").normalized(), all), std::nullopt);

    // The copy keeps the stored id, and that is how the check knows the row as its own.
    TimerPreset renamed = stored;
    renamed.name = "CAFÉ";   // its own row is skipped
    EXPECT_EQ(timerPresetSaveError(renamed, all), std::nullopt);

    EXPECT_EQ(TimerPresetValidationError(TimerPresetValidationError::duplicateName).description(),
              "A timer preset with this name already exists.");
    EXPECT_EQ(TimerPresetValidationError(TimerPresetValidationError::emptyName).description(), "Enter a name for the timer preset.");
}

TEST(TimerPresetStartCheck, ActiveProjectAndAvailableWorld) {
    std::vector<FocusProject> projects = FocusProject::defaultProjects();
    // An archive date is enough to make a project inactive; it is then refused just like an id
    // that no project has.
    projects[1].archivedAt = Date(10);
    const UUID work = projects[0].id, study = projects[1].id;

    // This is a copy, so the world added below does not reach the shared registry or other tests.
    WorldRegistry registry = WorldRegistry::shared();
    // Cloned from an existing world so that only id and availability differ. It shows that being
    // registered is not enough: a world that is still to come is refused like an unknown one.
    WorldDefinition soon = registry.definitions[0];
    soon.id = "tidepool";
    soon.availability = WorldAvailability::comingSoon;
    registry.definitions.push_back(soon);

    EXPECT_EQ(timerPresetStartError(work, "tannewyk", projects, registry), std::nullopt);
    EXPECT_EQ(timerPresetStartError(study, "tannewyk", projects, registry), TimerPresetValidationError::invalidProject);
    EXPECT_EQ(timerPresetStartError(UUID::random(), "tannewyk", projects, registry), TimerPresetValidationError::invalidProject);
    EXPECT_EQ(timerPresetStartError(work, "tidepool", projects, registry), TimerPresetValidationError::invalidWorldElement);
    EXPECT_EQ(timerPresetStartError(work, "atlantis", projects, registry), TimerPresetValidationError::invalidWorldElement);
    EXPECT_EQ(TimerPresetValidationError(TimerPresetValidationError::invalidProject).description(),
              "Choose an active project before starting this preset.");
    EXPECT_EQ(TimerPresetValidationError(TimerPresetValidationError::invalidWorldElement).description(),
              "Choose an available world element before starting this preset.");
}

// Sorts by sort order, then creation time, then name without regard to case, then id. So "gamma"
// with order 1 goes last, "first" created at 50 leads, and the two alphas, equal up to that point,
// are settled by their ids ending in 1 and 2.
TEST(TimerPresetListing, OrderIsTotal) {
    TimerPreset a = preset("beta"), b = preset("Alpha"), c = preset("gamma"), d = preset("alpha"), e = preset("first");
    c.sortOrder = 1;
    e.createdAt = Date(50);
    // d and b tie on everything but the id.
    d.id = UUID::fromString("00000000-0000-0000-0000-000000000001");
    b.id = UUID::fromString("00000000-0000-0000-0000-000000000002");
    std::vector<TimerPreset> list{c, a, d, b, e};
    TimerPreset::sortForListing(list);
    std::vector<std::string> names;
    for (const auto& p : list) names.push_back(p.name);
    EXPECT_EQ(names, (std::vector<std::string>{"first", "alpha", "Alpha", "beta", "gamma"}));

    // Reordering writes each preset's position into its sort order, here 0 to 4, so the earlier
    // value of 1 on "gamma" is replaced.
    auto reordered = TimerPreset::reordered(list);
    for (std::size_t i = 0; i < reordered.size(); ++i) EXPECT_EQ(reordered[i].sortOrder, static_cast<std::int64_t>(i));
}
