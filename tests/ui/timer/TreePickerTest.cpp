/*
 * Drives the timer's tree picker by taps and keys, and reads back accessibility labels, values and
 * focus. A pick runs through the hero's onTreeSpeciesChange, which records the id in Picks and
 * sets the host's state, so the next build shows the new tree. The fixture's helpers read the
 * driver, so one must be built first, as open does. The size and image path of the miniature tree
 * are checked directly, without a view.
 */
#include "platform/runloop/ManualRunLoop.h"
#include "platform/ui/ViewDriver.h"
#include "ui/design/OrvanePalette.h"
#include "ui/timer/PlantingTimerHero.h"
#include "ui/timer/PlantingTreePicker.h"

#include <gtest/gtest.h>

#include <memory>

namespace orvane::tree_picker_test {
namespace {

using namespace platform::ui;
namespace keys = platform::display::keys;

// Both image paths follow from the id. Each species made here starts with a mature image, so a
// test of the fallback has to reset it.
TreeSpecies species(const std::string& id, const std::string& name, double matureWidth = 48) {
    TreeSpecies s;
    s.id = id;
    s.name = name;
    s.assetPath = "assets/trees/" + id + ".png";
    s.matureAssetPath = "assets/trees/" + id + "-mature.png";
    s.matureWidth = matureWidth;
    return s;
}

TEST(TreeMiniature, TheTreeGrowsWithTheMatureWidthUpToALimit) {
    EXPECT_NEAR(PlantingTimerHero::miniatureTreeSize(species("a", "A", 24)), 129.0 * 150 / 190, 1e-9);
    EXPECT_NEAR(PlantingTimerHero::miniatureTreeSize(species("a", "A", 24)), 101.8, 0.05);
    // Width 48 already reaches the limit, so 60 and 1e9 give the same 108.9.
    for (double width : {48.0, 60.0, 1e9}) EXPECT_NEAR(PlantingTimerHero::miniatureTreeSize(species("a", "A", width)), 108.9, 0.05);
    EXPECT_NEAR(PlantingTimerHero::miniatureTreeSize(species("a", "A", 0)), 120.0 * 150 / 190, 1e-9);
    // There is a floor too: between widths 0 and 24 the value before scaling rises from 120 to
    // 129, and carrying that slope on to −50 would give 101.25, not 118.
    EXPECT_NEAR(PlantingTimerHero::miniatureTreeSize(species("a", "A", -50)), 118.0 * 150 / 190, 1e-9);
}

TEST(TreeMiniature, ASpeciesWithoutAMatureImageIsDrawnFromItsGeneralOne) {
    auto s = species("oak", "Oak");
    EXPECT_EQ(plantingImagePath(s), "assets/trees/oak-mature.png");
    s.matureAssetPath.reset();
    EXPECT_EQ(plantingImagePath(s), "assets/trees/oak.png");
}

struct Picks {
    // Ids in the order they were reported, repeats included.
    std::vector<std::string> species;
};

// The hero with a given species list, planting `planted`, storing what it picks.
struct PickerHost {
    std::shared_ptr<Picks> picks;
    // The hero gets this vector as a plain pointer, so the host shares ownership to keep it alive.
    std::shared_ptr<std::vector<TreeSpecies>> list;
    TreeSpecies planted;
    View body(Context& context) const {
        // The planted tree is only the starting value; after a pick the state decides what the
        // hero shows.
        auto current = context.state(planted);
        // The callback runs after this body has returned, so it takes its own shared pointers
        // instead of referring to the host.
        auto p = picks;
        auto l = list;
        return PlantingTimerHero{
            .state = FloatingTimerPresentation::HeroState::planting(*current),
            .minutes = 25,
            .accentColor = OrvanePalette::actionTint(),
            .reducesMotion = true,
            .onMinutesChange = [](int) {},
            .onMinutesPreview = [](std::optional<int>) {},
            .onTreeSpeciesChange =
                [p, l, current](const std::string& id) {
                    // Recorded before the lookup, so an id that is not in the list would still
                    // show up in the picks, though the planted tree would stay.
                    p->species.push_back(id);
                    for (const auto& s : *l)
                        if (s.id == id) current.set(s);
                },
            .compact = true,
            .treeSpecies = list.get(),
        };
    }
};

struct Picker : ::testing::Test {
    platform::ManualRunLoop loop;
    std::shared_ptr<Picks> picks = std::make_shared<Picks>();
    std::shared_ptr<std::vector<TreeSpecies>> list = std::make_shared<std::vector<TreeSpecies>>(
        std::vector<TreeSpecies>{species("oak", "Oak"), species("birch", "Birch"), species("ume", "Ume"), species("sugi", "Sugi")});
    // Declared last and so destroyed first, while the loop and the list its view was given still
    // exist.
    std::unique_ptr<ViewDriver> driver;

    // Builds a new view and taps the tree's label to show the picker. The driver of an earlier
    // call is destroyed here, so a reference that call returned must not be used afterwards.
    ViewDriver& open(const TreeSpecies& planted) {
        driver = std::make_unique<ViewDriver>(View(PickerHost{picks, list, planted}), Size{168, 196}, Environment{}.withRunLoop(loop));
        driver->tap(driver->label("Choose tree, currently " + planted.name));
        return *driver;
    }
    // Whether a chevron shows and takes presses.
    bool shows(const char* chevron) {
        Inspected found = driver->label(chevron);
        // A faded or disabled chevron may still be found by its label, so being found is not
        // enough to count as shown.
        bool visible = found.opacity() > 0.5 && found.isEnabled();
        auto elements = driver->accessibilityElements();
        bool reachable = false;
        // A std::function, because the lambda has to call itself for the nested children. Its
        // parameter hides the fixture's list of species.
        std::function<void(const std::vector<AccessibilityElement>&)> walk = [&](const std::vector<AccessibilityElement>& list) {
            for (const auto& e : list) {
                if (e.label == chevron) reachable = true;
                walk(e.children);
            }
        };
        walk(elements);
        // What the eye sees and what assistive technology reaches must agree; a mismatch fails the
        // test that asked, whichever answer it expected.
        EXPECT_EQ(visible, reachable) << chevron;
        return visible;
    }
    // A species button of the strip (the name under the dial is no button).
    Inspected button(const std::string& name) {
        auto found = driver->findAll([&](const Node& n) {
            return n.accessibility.label == std::optional(name) && n.accessibility.value.has_value();
        });
        // An empty Inspected tests as false, which is how the tests see that the picker is closed.
        return found.empty() ? Inspected() : found.front();
    }
    std::vector<std::string> selectedButtons() {
        std::vector<std::string> names;
        // Species without a button on show are skipped, so a closed picker gives an empty list.
        for (const auto& s : *list)
            if (auto b = button(s.name); b && b.accessibility().value == "Selected") names.push_back(s.name);
        return names;
    }
};

TEST_F(Picker, ChevronsAndArrowsWalkTheListWithoutWrapping) {
    auto& d = open((*list)[0]);
    EXPECT_TRUE(button("Birch"));
    EXPECT_EQ(selectedButtons(), std::vector<std::string>{"Oak"});
    EXPECT_FALSE(shows("Previous trees"));
    EXPECT_TRUE(shows("More trees"));
    d.key(keys::left);  // the picker holds the keyboard focus once shown
    EXPECT_FALSE(shows("Previous trees"));
    d.key(keys::right);
    EXPECT_TRUE(shows("Previous trees"));
    // The right arrow went from Oak to Birch; the two presses pass Ume and reach Sugi, one tree
    // each.
    d.tap(d.label("More trees"));
    d.tap(d.label("More trees"));
    EXPECT_FALSE(shows("More trees"));  // at Sugi, the last
    d.key(keys::right);
    EXPECT_FALSE(shows("More trees"));
    d.tap(d.label("Previous trees"));
    EXPECT_TRUE(shows("More trees"));
    // Moving along the strip picks nothing; that takes a tap on a tree or Return.
    EXPECT_TRUE(picks->species.empty());
}

// From the keyboard the picker opens on the planted tree, a named button the arrows move from
// tree to tree; Escape closes the picker alone and gives the keyboard back to the tree's name, and
// so does Return, which picks the tree: the name then says the tree picked.
TEST_F(Picker, TheKeysGoFromTreeToTreeAndEscapeClosesOnlyThePicker) {
    auto& d = open((*list)[2]);
    auto focused = [&] {
        // Nothing may have the focus, so the null case gets a word that shows up in a failure
        // message.
        Node* f = d.graph().focusedNode();
        return f ? accessibleName(*f) : std::string("nothing");
    };
    EXPECT_EQ(focused(), "Ume");
    d.key(keys::right);
    EXPECT_EQ(focused(), "Sugi");
    d.key(keys::right);  // the last: the keyboard stays
    EXPECT_EQ(focused(), "Sugi");
    // From Sugi two steps back pass Ume and reach Birch, the second tree, so there is still one
    // before it.
    d.key(keys::left);
    d.key(keys::left);
    EXPECT_EQ(focused(), "Birch");
    EXPECT_TRUE(shows("Previous trees"));
    EXPECT_TRUE(d.key(keys::escape));
    EXPECT_FALSE(button("Oak"));
    EXPECT_EQ(focused(), "Choose tree, currently Ume");
    EXPECT_TRUE(picks->species.empty());
    // The focus is on the tree's name, so this Return reopens the picker. It starts at Ume again:
    // the walk to Birch before Escape left no trace.
    d.key(keys::returnKey);
    EXPECT_EQ(focused(), "Ume");
    d.key(keys::left);
    d.key(keys::returnKey);
    // A single entry: the Return that reopened the picker picked nothing, only the one pressed on
    // Birch did.
    EXPECT_EQ(picks->species, std::vector<std::string>{"birch"});
    EXPECT_FALSE(button("Oak"));
    EXPECT_EQ(focused(), "Choose tree, currently Birch");
}

TEST_F(Picker, PickingReportsTheSpeciesAndCloses) {
    auto& d = open((*list)[1]);
    EXPECT_TRUE(shows("Previous trees"));  // opens at the planted species
    d.tap(button("Birch"));               // the one already planted
    // Picking the tree already planted is reported like any other pick, and closes the picker as
    // well.
    EXPECT_EQ(picks->species, std::vector<std::string>{"birch"});
    EXPECT_FALSE(button("Ume"));
    d.tap(d.label("Choose tree, currently Birch"));
    d.tap(button("Ume"));
    EXPECT_EQ(picks->species.back(), "ume");
    EXPECT_TRUE(d.label("Choose tree, currently Ume"));
    EXPECT_FALSE(button("Oak"));
}

TEST_F(Picker, AnUnknownPlantedSpeciesOpensAtTheFirstWithNoneSelected) {
    // The label that opens the picker is built from the planted tree's own name, so it is found
    // although Cedar is not in the list.
    open(species("cedar", "Cedar"));
    EXPECT_TRUE(button("Oak"));
    EXPECT_TRUE(selectedButtons().empty());
    EXPECT_FALSE(shows("Previous trees"));
    EXPECT_TRUE(shows("More trees"));
}

TEST_F(Picker, ShortListsShowNoChevrons) {
    *list = {species("oak", "Oak")};
    auto& one = open((*list)[0]);
    EXPECT_TRUE(button("Oak"));
    EXPECT_FALSE(shows("Previous trees"));
    EXPECT_FALSE(shows("More trees"));
    one.key(keys::right);
    EXPECT_FALSE(shows("Previous trees"));

    // The first view shares this vector, but open replaces its driver next, and the reference
    // named one ends with it.
    list->clear();
    auto& none = open(species("oak", "Oak"));
    EXPECT_FALSE(shows("Previous trees"));
    EXPECT_FALSE(shows("More trees"));
    // An unselected tree's button carries this value, so a count of zero shows that an empty list
    // draws no such buttons.
    EXPECT_EQ(none.findAll([](const Node& n) { return n.accessibility.value == std::optional<std::string>("Not selected"); }).size(), 0u);
}

TEST_F(Picker, TheTreeLabelTogglesThePickerAndItsChevron) {
    // Built by hand, because open would already have tapped the label, and this test needs the
    // closed state first.
    driver = std::make_unique<ViewDriver>(View(PickerHost{picks, list, (*list)[2]}), Size{168, 196}, Environment{}.withRunLoop(loop));
    auto& d = *driver;
    auto labels = d.findAll([](const Node& n) { return n.accessibility.label == std::optional<std::string>("Choose tree, currently Ume"); });
    ASSERT_EQ(labels.size(), 2u);  // the tree and the name under the dial
    // Both carry the same label, so the lower one on the screen is taken as the name under the
    // dial.
    Inspected under = labels[0].frame().y > labels[1].frame().y ? labels[0] : labels[1];
    EXPECT_GT(under.frame().y, 168);
    d.tap(under);
    EXPECT_TRUE(button("Sugi"));
    // While it is open the tree itself is gone; the name closes it again.
    EXPECT_EQ(d.findAll([](const Node& n) { return n.accessibility.label == std::optional<std::string>("Choose tree, currently Ume"); }).size(), 1u);
    d.tap(d.label("Choose tree, currently Ume"));
    EXPECT_FALSE(button("Sugi"));
    EXPECT_TRUE(picks->species.empty());
}

} // namespace
} // namespace orvane::tree_picker_test
