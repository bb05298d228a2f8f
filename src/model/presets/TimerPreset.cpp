/*
 * Loads, normalises, orders and checks saved timer presets. Reading takes a record as it stands,
 * so a loaded preset goes through normalized() before the rest of the code relies on its ranges.
 * The save check compares names and expects that form, while the start check looks at the project
 * and world a start would really use. Both checks return the first problem found, or nothing when
 * there is none. Listing order rests on sortOrder, which reordered() rewrites from positions in a
 * list.
 */
#include "model/presets/TimerPreset.h"

#include "model/projects/FocusProject.h"
#include "model/registry/WorldRegistry.h"
#include "model/session/FocusIntention.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Text.h"

#include <algorithm>
#include <cmath>

namespace orvane {

using platform::json::ObjectReader;
using platform::json::ObjectWriter;

std::string_view TimerPresetValidationError::description() const {
    switch (code_) {
    case emptyName: return "Enter a name for the timer preset.";
    case duplicateName: return "A timer preset with this name already exists.";
    case invalidProject: return "Choose an active project before starting this preset.";
    case invalidWorldElement: return "Choose an available world element before starting this preset.";
    }
    return "Enter a name for the timer preset.";
}

// description() returns a string literal on every path, so the data is null-terminated and
// outlives the exception. A description built at run time would break both.
const char* TimerPresetValidationError::what() const noexcept { return description().data(); }

TimerPreset TimerPreset::fromJSON(const Json& json) {
    ObjectReader r(json, "TimerPreset");
    TimerPreset p;
    p.id = r.required<UUID>("id");
    p.name = r.required<std::string>("name");
    p.focusMinutes = r.required<std::int64_t>("focusMinutes");
    p.breakMinutes = r.required<std::int64_t>("breakMinutes");
    p.roundCount = r.required<std::int64_t>("roundCount");
    p.projectID = r.required<UUID>("projectID");
    p.worldID = r.required<std::string>("worldID");
    p.treeSpeciesID = r.required<std::string>("treeSpeciesID");
    p.focusIntention = r.optional<std::string>("focusIntention");
    p.sortOrder = r.required<std::int64_t>("sortOrder");
    p.createdAt = r.required<Date>("createdAt");
    p.updatedAt = r.required<Date>("updatedAt");
    return p;
}

Json TimerPreset::toJSON() const {
    return ObjectWriter("TimerPreset")
        .set("id", id)
        .set("name", name)
        .set("focusMinutes", focusMinutes)
        .set("breakMinutes", breakMinutes)
        .set("roundCount", roundCount)
        .set("projectID", projectID)
        .set("worldID", worldID)
        .set("treeSpeciesID", treeSpeciesID)
        .setOptional("focusIntention", focusIntention)
        .set("sortOrder", sortOrder)
        .set("createdAt", createdAt)
        .set("updatedAt", updatedAt)
        .take();
}

TimerPreset TimerPreset::withNormalizedEditableFields() const {
    TimerPreset p = *this;
    // Trimming comes before the cut so that leading blanks do not use up the 30 characters.
    p.name = stringPrefix(platform::text::trimmed(name), 30);
    // Out-of-range values move to the nearest limit: 0 focus minutes become 1 and 500 become 180,
    // a 90-minute break becomes 60, and 20 rounds become 12.
    p.focusMinutes = std::clamp<std::int64_t>(focusMinutes, 1, 180);
    p.breakMinutes = std::clamp<std::int64_t>(breakMinutes, 1, 60);
    p.roundCount = std::clamp<std::int64_t>(roundCount, 1, 12);
    p.focusIntention = normalizedFocusIntention(focusIntention);
    return p;
}

TimerPreset TimerPreset::normalized() const {
    TimerPreset p = withNormalizedEditableFields();
    p.worldID = worldIDOrDefault(worldID);
    if (p.sortOrder < 0) p.sortOrder = 0;
    // The later date is raised rather than createdAt lowered, because createdAt is a sort key and
    // changing it could move the preset in the list.
    if (p.updatedAt < p.createdAt) p.updatedAt = p.createdAt;
    return p;
}

namespace {
// A total order on moments: a moment that is not a number sorts after every other.
int compareDates(Date a, Date b) {
    double x = a.secondsSinceReferenceDate, y = b.secondsSinceReferenceDate;
    bool xNaN = std::isnan(x), yNaN = std::isnan(y);
    // A NaN compares false with everything and would seem equal to every date, which breaks the
    // ordering std::sort needs. If only a is NaN this gives 1 - 0 = 1, so a sorts after b; two
    // NaNs give 0.
    if (xNaN || yNaN) return static_cast<int>(xNaN) - static_cast<int>(yNaN);
    return x < y ? -1 : (x > y ? 1 : 0);
}
} // namespace

bool TimerPreset::listsBefore(const TimerPreset& a, const TimerPreset& b) {
    if (a.sortOrder != b.sortOrder) return a.sortOrder < b.sortOrder;
    // Zero means a tie and falls through to the next key. With equal sort orders and creation
    // times of 100 and 50 seconds, c is 1, so a does not come first.
    if (int c = compareDates(a.createdAt, b.createdAt)) return c < 0;
    if (int c = platform::text::localizedCaseInsensitiveCompare(a.name, b.name)) return c < 0;
    return a.id < b.id;
}

void TimerPreset::sortForListing(std::vector<TimerPreset>& presets) {
    // std::sort does not keep ties in their input order, but the final comparison by id leaves no
    // ties between presets with different ids.
    std::sort(presets.begin(), presets.end(), listsBefore);
}

std::vector<TimerPreset> TimerPreset::reordered(std::vector<TimerPreset> presets) {
    // Numbering starts at 0, so three presets get 0, 1 and 2 whatever they held before; updatedAt
    // is left alone.
    for (std::size_t i = 0; i < presets.size(); ++i) presets[i].sortOrder = static_cast<std::int64_t>(i);
    return presets;
}

std::optional<TimerPresetValidationError> timerPresetSaveError(const TimerPreset& preset,
                                                               const std::vector<TimerPreset>& stored) {
    if (preset.name.empty()) return TimerPresetValidationError::emptyName;
    // Skipping the preset's own id lets an existing preset be saved again without clashing with
    // its stored copy.
    for (const auto& other : stored)
        if (other.id != preset.id && platform::text::equalsIgnoringCaseAndDiacritics(other.name, preset.name))
            return TimerPresetValidationError::duplicateName;
    return std::nullopt;
}

std::optional<TimerPresetValidationError> timerPresetStartError(const UUID& projectID, const std::string& worldID,
                                                                const std::vector<FocusProject>& projects,
                                                                const WorldRegistry& registry) {
    // An unknown project and an archived one give the same error. The project is checked before
    // the world, so it is the one reported when both are unusable.
    bool activeProject = std::any_of(projects.begin(), projects.end(),
                                     [&](const FocusProject& p) { return p.id == projectID && !p.archivedAt; });
    if (!activeProject) return TimerPresetValidationError::invalidProject;
    const WorldDefinition* world = registry.definition(worldID);
    if (!world || world->availability != WorldAvailability::available)
        return TimerPresetValidationError::invalidWorldElement;
    return std::nullopt;
}

} // namespace orvane
