/*
 * Draws the setup illustration from tree sprites and plain shapes. body() picks one picture for
 * the step and lays it over a green backdrop with a darker ground band 150 points high, all
 * aligned to the bottom. The pictures carry their own bottom padding, which decides how high above
 * the lower edge they stand.
 */
#include "app/onboarding/OnboardingArtwork.h"

#include "platform/ui/Shape.h"
#include "platform/ui/Stack.h"
#include "ui/design/OrvaneDesign.h"
#include "wallpaper/AssetSpriteView.h"

namespace orvane {

using namespace platform::ui;

namespace {

const Color& monitor() {
    static const Color color = colorFromHex("#101510");
    return color;
}

View tree(const std::string& path, double width) { return View(AssetSpriteView{path, width, 1}); }

View welcomeTrees() {
    struct Placed {
        const char* species;
        double width;
        double lift;
    };
    // The widths add up to 302, inside the 320-point row. Each lift is below 150, so the pictures'
    // lower edges fall within the ground band: the birch's 26 points under its top, the blossom's
    // 50, which makes it look nearer.
    constexpr Placed trees[] = {{"birch", 78, 124}, {"blossom", 132, 100}, {"oak", 92, 128}};
    std::vector<View> row;
    for (const Placed& placed : trees)
        row.push_back(tree(OnboardingArtwork::maturePicture(TreeSpecies::resolve(placed.species)), placed.width).padding(Edges::bottom, placed.lift));
    return HStack(VerticalAlignment::bottom, 0, ViewList(row)).frame({.width = 320});
}

View displayWithTree(const TreeSpecies& species) {
    View screen = RoundedRectangle(10)
                      .fill(monitor())
                      .frame(220, 140)
                      .overlay(tree(OnboardingArtwork::maturePicture(TreeSpecies::resolve(species.id)), 70).padding(Edges::bottom, 14),
                               Alignment::bottom());
    // The 110 points of padding set the display's foot on the ground band as well, 40 points below
    // its top.
    return VStack(HorizontalAlignment::center, 0,
                  {
                      screen,
                      Rectangle().fill(monitor().opacity(0.8)).frame(18, 26),
                      Capsule().fill(monitor().opacity(0.8)).frame(90, 8),
                  })
        .padding(Edges::bottom, 110);
}

} // namespace

// Returns a reference into `species`, so the species must outlive its use.
const std::string& OnboardingArtwork::maturePicture(const TreeSpecies& species) {
    return species.matureAssetPath ? *species.matureAssetPath : species.assetPath;
}

const std::string& OnboardingArtwork::youngPicture(const TreeSpecies& species) {
    return species.saplingAssetPath ? *species.saplingAssetPath : species.assetPath;
}

View OnboardingArtwork::body() const {
    View picture;
    switch (step) {
    case OnboardingStep::welcome: picture = welcomeTrees(); break;
    case OnboardingStep::display: picture = displayWithTree(species); break;
    case OnboardingStep::firstFocus: picture = tree(youngPicture(species), 150).padding(Edges::bottom, 110); break;
    }
    return ZStack(Alignment::bottom(),
                  {
                      View(OrvanePalette::illustrationGreen()),
                      Rectangle().fill(OrvanePalette::illustrationGreenDeep()).frame({.height = 150}),
                      picture,
                  })
        .clipped()
        .accessibilityHidden(true);
}

} // namespace orvane
