#pragma once

// The round planting dial of the start panel: the tree the next focus will plant, on a small
// round landscape, inside a 300° ring on which the user sets the focus length from 5 to 180
// minutes in steps of 5, by dragging, with the arrow keys or through the adjust actions. While a
// drag lasts the dial reports the value under the pointer; it commits the value when the drag
// ends. The tree, and the species name under the dial, open the tree picker.
//
// The dial owns no timer state: its host passes the minutes and the species and keeps what the
// callbacks report.

#include "model/species/TreeSpecies.h"
#include "platform/ui/Color.h"
#include "platform/ui/Context.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/State.h"
#include "platform/ui/View.h"
#include "session/FloatingTimerPresentation.h"
#include "ui/timer/CircularDurationScale.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orvane {

struct PlantingTimerHero {
    FloatingTimerPresentation::HeroState state;
    std::int64_t minutes = 25;
    platform::ui::Color accentColor;
    bool reducesMotion = false;
    // Called with a multiple of 5 in 5…180 when a drag ends, an arrow is pressed or an adjust
    // action runs, and with whole minutes in 1…180 when assistive technology sets a value.
    std::function<void(int)> onMinutesChange;
    // The value under the pointer while a drag lasts; none once it has ended.
    std::function<void(std::optional<int>)> onMinutesPreview;
    std::function<void(const std::string&)> onTreeSpeciesChange;
    bool compact = true;
    // The species on offer; none: the loaded forest theme's, in its order.
    const std::vector<TreeSpecies>* treeSpecies = nullptr;

    static constexpr double dialSize = 168;
    static constexpr double height = 196;

    platform::ui::View body(platform::ui::Context& context) const;

    // The tree of a species as the dial shows it, `miniatureTreeSize` points square.
    static platform::ui::View miniatureTree(const TreeSpecies& species);
    // 18 points more per 48 units of mature width over a base of 120, kept within 118…138, and
    // scaled to the miniature landscape (150 of 190).
    static double miniatureTreeSize(const TreeSpecies& species);

    // The dial's view state, kept while the dial keeps its identity.
    struct ViewState {
        platform::ui::State<std::optional<int>> interactionMinutes;
        platform::ui::State<std::optional<CircularDurationDragState>> durationDragState;
        platform::ui::State<bool> showsTreePicker;
        platform::ui::State<int> treePickerScrollIndex;
        platform::ui::State<bool> durationIsHovered;
        platform::ui::State<bool> treeIsHovered;
        platform::ui::State<bool> treeLabelIsHovered;
        platform::ui::State<bool> durationIsFocused;
        platform::ui::State<bool> treePickerIsFocused;
        platform::ui::State<bool> treeLabelIsFocused;
    };

    // ---- The tree picker's operations.
    void toggleTreePicker(const ViewState& view) const;
    void stepTreePicker(const ViewState& view, int delta, const platform::ui::ScrollViewProxy& proxy) const;
    void scrollTreePicker(const ViewState& view, const platform::ui::ScrollViewProxy& proxy, bool animated) const;
    void treePickerDidAppear(const ViewState& view, const platform::ui::ScrollViewProxy& proxy) const;
    void selectTreeSpecies(const ViewState& view, const TreeSpecies& species) const;

private:
    const std::vector<TreeSpecies>& speciesList() const;
    // The position of the planting species in the list; 0 when it is not there.
    int plantingIndex() const;
    const TreeSpecies* plantingSpecies() const;
    int shownMinutes(const ViewState& view) const;
    void adjust(const ViewState& view, bool up) const;

    platform::ui::View dial(const ViewState& view, platform::ui::Point origin, bool showsKeyboardFocus) const;
    platform::ui::View ticks() const;
    platform::ui::View treeButton(const ViewState& view) const;
    platform::ui::View treeLabelButton(const ViewState& view, bool showsKeyboardFocus) const;
    platform::ui::View treePicker(const ViewState& view) const;
    platform::ui::View chevron(const ViewState& view, bool next, const platform::ui::ScrollViewProxy& proxy) const;
};

} // namespace orvane
