// The list of timer presets, the selection the start action uses, the two built-in presets, and
// the management operations with their guards and messages.

#include "session/FocusAppController.h"

#include "model/session/FocusIntention.h"
#include "persistence/WorldStore.h"
#include "platform/foundation/Text.h"

#include <algorithm>
#include <exception>

namespace orvane {

namespace {
// Creates, deletes, reorders and selects timer presets, and seeds two built-in ones. Creating,
// deleting and reordering write to the store first and then replace the published list with what
// the store loads, so memory follows the stored order. A write that throws becomes a text in
// timerPresetErrorMessage_ and leaves that list as it was. The selection is held apart as an id,
// saved through savePreferences() and looked up in the list on each read. All of these changes
// need isIdle(); seeding is guarded by its version number instead.
constexpr std::int64_t currentSeedVersion = 1;
constexpr const char* presetsBusyMessage = "Finish the current preset before managing timer presets.";

// Fixes all three arguments to 64 bits. std::clamp deduces a single type, so calling it directly
// with a 64-bit value and plain int bounds such as 1 and 180 would not compile.
std::int64_t clampedTo(std::int64_t value, std::int64_t low, std::int64_t high) { return std::clamp(value, low, high); }
} // namespace

// Does its work until it has succeeded once: the version is raised only after every save went
// through, and a version above 0 returns at the top. A built-in the user deletes afterwards
// therefore stays deleted.
void FocusAppController::seedDefaultTimerPresets() {
    if (timerPresetSeedVersion_ > 0) return;
    Date date = now();
    // The selected project wins if it is in the list, otherwise the first project is taken. With
    // an empty list the selected id is used as it stands.
    UUID project = projects_.get().empty() ? selectedProjectID_.get() : projects_.get().front().id;
    for (const auto& p : projects_.get())
        if (p.id == selectedProjectID_.get()) project = p.id;

    // The offset is added to the shared date, so the two presets get distinct creation times
    // although now() is read once.
    struct BuiltIn { const char* name; std::int64_t focus; std::int64_t pause; std::int64_t order; double offset; };
    const BuiltIn builtIns[] = {{"Classic 25/5", 25, 5, 0, 0}, {"Deep Work 50/10", 50, 10, 1, 0.001}};
    // What the store holds: a built-in an earlier attempt offered from memory is added under the
    // id it was offered with, so that a choice of it made meanwhile still names it.
    const auto stored = store_.loadTimerPresets();
    // Returns an iterator into the vector passed in, so the result may only be compared with the
    // end of that same vector. Ignoring case means a stored "classic 25/5" already counts as the
    // built-in and no second one is added.
    auto named = [](const std::vector<TimerPreset>& presets, const char* name) {
        return std::find_if(presets.begin(), presets.end(),
                            [&](const TimerPreset& p) { return platform::text::equalsIgnoringCaseAndDiacritics(p.name, name); });
    };
    std::vector<TimerPreset> added;
    for (const auto& b : builtIns) {
        if (named(stored, b.name) != stored.end()) continue;
        TimerPreset preset;
        if (auto offered = named(timerPresets_.get(), b.name); offered != timerPresets_.get().end()) {
            preset = *offered;
        } else {
            preset.id = UUID::random();
            preset.name = b.name;
            preset.focusMinutes = b.focus;
            preset.breakMinutes = b.pause;
            preset.roundCount = 4;
            preset.projectID = project;
            preset.worldID = worldIDOrDefault(activeWorldID_.get());
            preset.treeSpeciesID = settings_.get().selectedTreeSpeciesID;
            preset.focusIntention = std::nullopt;
            preset.sortOrder = b.order;
            preset.createdAt = date + b.offset;
            preset.updatedAt = preset.createdAt;
        }
        added.push_back(preset.withNormalizedEditableFields());
    }
    try {
        // Saved one by one. If the first goes through and the second throws, the next attempt
        // finds the first by name in the store and saves only the second.
        for (const auto& preset : added) store_.saveTimerPreset(preset);
    } catch (const std::exception& error) {
        // The version stays 0: the next launch tries again and skips what was already added. Until
        // then they are offered from memory, as a store that cannot be written keeps nothing from
        // being chosen for this run, and are added as soon as it can be written.
        auto offered = stored;
        // The stored list was read before the saves, so a preset written just before the throw is
        // not in it and appending all of the added ones makes no duplicate.
        for (const auto& preset : added) offered.push_back(preset.normalized());
        std::stable_sort(offered.begin(), offered.end(), TimerPreset::listsBefore);
        timerPresets_.set(std::move(offered));
        presetSeedFailure_ = saveFailure("ORVANE could not create the default timer presets.", error);
        timerPresetErrorMessage_.set(presetSeedFailure_);
        presetSeedRetry_->schedule();
        return;
    }
    timerPresets_.set(store_.loadTimerPresets());
    timerPresetSeedVersion_ = currentSeedVersion;
    // Clears the message only while it is still the seeding one, since another operation may have
    // put its own text there in the meantime.
    if (presetSeedFailure_ && timerPresetErrorMessage_.get() == presetSeedFailure_) timerPresetErrorMessage_.set(std::nullopt);
    presetSeedFailure_.reset();
    // Called after the version is raised, so that the preferences can carry it. The result is not
    // checked; the version in memory already stops a second seeding in this run.
    savePreferences();
}

// Gives nothing both when no preset is selected and when the selected id is not in the list, so
// callers need not handle a stale id themselves.
std::optional<TimerPreset> FocusAppController::selectedTimerPreset() const {
    const auto& id = selectedTimerPresetID_.get();
    if (!id) return std::nullopt;
    for (const auto& preset : timerPresets_.get())
        if (preset.id == *id) return preset;
    return std::nullopt;
}

// An empty id removes the selection. An id that is not in the list is ignored, and so is a call
// while busy, without a message.
void FocusAppController::selectTimerPreset(const std::optional<UUID>& presetID) {
    if (!isIdle()) return;
    if (presetID) {
        const auto& presets = timerPresets_.get();
        if (std::none_of(presets.begin(), presets.end(), [&](const TimerPreset& p) { return p.id == *presetID; })) return;
    }
    if (presetID == selectedTimerPresetID_.get()) return;
    // Copies, because both values are overwritten next. Selection and draft change together and,
    // if the preferences cannot be saved, go back together.
    auto previousSelection = selectedTimerPresetID_.get();
    auto previousDraft = timerPresetLaunchDraft_.get();
    selectedTimerPresetID_.set(presetID);
    timerPresetLaunchDraft_.set(std::nullopt);
    if (savePreferences()) {
        timerPresetErrorMessage_.set(std::nullopt);
    } else {
        selectedTimerPresetID_.set(previousSelection);
        timerPresetLaunchDraft_.set(previousDraft);
    }
}

// Keeps the caller's id, creation date and sort order, and stamps only the update time. Numbers
// out of range are pulled to the nearest bound, not refused: 0 focus minutes become 1 and 500
// become 180.
bool FocusAppController::createTimerPreset(const TimerPreset& preset) {
    if (!isIdle()) {
        timerPresetErrorMessage_.set(presetsBusyMessage);
        return false;
    }
    TimerPreset normalized = preset;
    // Trimmed before it is cut, so surrounding blanks do not use up the 30.
    normalized.name = stringPrefix(platform::text::trimmed(preset.name), 30);
    normalized.focusMinutes = clampedTo(preset.focusMinutes, 1, 180);
    normalized.breakMinutes = clampedTo(preset.breakMinutes, 1, 60);
    normalized.roundCount = clampedTo(preset.roundCount, 1, 12);
    normalized.focusIntention = normalizedFocusIntention(preset.focusIntention);
    normalized.updatedAt = now();
    try {
        store_.saveTimerPreset(normalized);
    } catch (const TimerPresetValidationError& error) {
        timerPresetErrorMessage_.set(std::string(error.description()));
        return false;
    } catch (const std::exception& error) {
        timerPresetErrorMessage_.set(std::string(error.what()));
        return false;
    }
    timerPresets_.set(store_.loadTimerPresets());
    timerPresetErrorMessage_.set(std::nullopt);
    setPersistenceErrorMessage(std::nullopt);
    return true;
}

void FocusAppController::deleteTimerPreset(const UUID& presetID) {
    if (!isIdle()) {
        timerPresetErrorMessage_.set(presetsBusyMessage);
        return;
    }
    try {
        store_.deleteTimerPreset(presetID);
    } catch (const std::exception& error) {
        timerPresetErrorMessage_.set(saveFailure("ORVANE could not delete the timer preset.", error));
        return;
    }
    timerPresets_.set(store_.loadTimerPresets());
    if (selectedTimerPresetID_.get() == presetID) {
        // Not rolled back when the preferences cannot be saved: the preset is already gone, and
        // selectedTimerPreset() reads an id missing from the list as no selection.
        selectedTimerPresetID_.set(std::nullopt);
        timerPresetLaunchDraft_.set(std::nullopt);
        savePreferences();
    }
    timerPresetErrorMessage_.set(std::nullopt);
}

// Moves a preset, found by its id alone, by a relative number of places and stops at the ends.
// With four presets, the one at index 1 and an offset of 10, the offset is first cut to 4, the sum
// 5 is then cut to 3, and the preset ends up last.
void FocusAppController::reorderTimerPresets(const TimerPreset& preset, std::int64_t offset) {
    if (!isIdle()) return;
    auto order = timerPresets_.get();
    auto found = std::find_if(order.begin(), order.end(), [&](const TimerPreset& p) { return p.id == preset.id; });
    if (found == order.end()) return;
    auto from = static_cast<std::int64_t>(found - order.begin());
    auto last = static_cast<std::int64_t>(order.size()) - 1;
    // Clamped before it is added, so no offset can overflow.
    std::int64_t to = clampedTo(from + clampedTo(offset, -last - 1, last + 1), 0, last);
    if (to == from) return;
    // Copied out before the erase, which shifts later elements into its place. The insert index
    // refers to the shortened list: moving B of A, B, C, D to 3 leaves A, C, D and then gives A,
    // C, D, B.
    TimerPreset moving = order[static_cast<std::size_t>(from)];
    order.erase(order.begin() + from);
    order.insert(order.begin() + to, moving);
    std::vector<UUID> ids;
    for (const auto& p : order) ids.push_back(p.id);
    try {
        // The store receives the complete order as ids, not just the one move, and the list in
        // memory changes only once that has succeeded.
        store_.reorderTimerPresets(ids);
    } catch (const std::exception& error) {
        timerPresetErrorMessage_.set(saveFailure("ORVANE could not reorder the timer presets.", error));
        return;
    }
    timerPresets_.set(store_.loadTimerPresets());
    timerPresetErrorMessage_.set(std::nullopt);
}

} // namespace orvane
