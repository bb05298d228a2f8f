#pragma once

#include "model/presets/TimerPresetValidationError.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/JsonFwd.h"
#include "platform/foundation/UUID.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvane {

struct FocusProject;
struct WorldRegistry;

// A saved plan for a run of focus rounds (a "routine" to the user).
struct TimerPreset {
    UUID id{};
    std::string name{};
    std::int64_t focusMinutes = 1;
    std::int64_t breakMinutes = 1;
    std::int64_t roundCount = 1;
    UUID projectID;
    std::string worldID = "tannewyk";
    std::string treeSpeciesID = "oak";
    std::optional<std::string> focusIntention{};
    std::int64_t sortOrder = 0;
    Date createdAt{};
    Date updatedAt{};

    bool operator==(const TimerPreset&) const = default;

    // No defaults and no clamping: whoever loads the record applies the normal form.
    static TimerPreset fromJSON(const Json& json);
    Json toJSON() const;

    // Name trimmed and cut to 30 characters, lengths clamped, intention normalised. What the
    // session engine applies before handing a preset on.
    TimerPreset withNormalizedEditableFields() const;
    // All of the above, plus a non-blank world, a non-negative sort order and `updatedAt` no
    // earlier than `createdAt`. Every stored preset is in this form.
    TimerPreset normalized() const;

    // Listing order: `sortOrder`, then `createdAt`, then name (case-insensitive, current locale),
    // then id so that the order is total.
    static bool listsBefore(const TimerPreset& a, const TimerPreset& b);
    static void sortForListing(std::vector<TimerPreset>& presets);
    // Each preset's `sortOrder` becomes its position in `presets`.
    static std::vector<TimerPreset> reordered(std::vector<TimerPreset> presets);
};

// The save check on a normalised preset against the stored ones: an empty name, or a name that
// another stored preset (another id) has, ignoring case and diacritics.
std::optional<TimerPresetValidationError> timerPresetSaveError(const TimerPreset& preset,
                                                               const std::vector<TimerPreset>& stored);

// The start check of the effective project and world: an active project, and a world the registry
// knows as available.
std::optional<TimerPresetValidationError> timerPresetStartError(const UUID& projectID, const std::string& worldID,
                                                                const std::vector<FocusProject>& projects,
                                                                const WorldRegistry& registry);

} // namespace orvane
