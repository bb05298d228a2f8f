/*
 * Registers one image asset per species, growth stage and plain or Halloween variant, each pairing
 * an output path with a callback that designs and paints the tree.
 */
#include "art/AssetGroups.h"
#include "art/Canvas.h"
#include "art/Random.h"
#include "art/TreeArt.h"

namespace orvane::art {

void addTreeAssets(std::vector<Asset>& out) {
    for (const std::string& species : treeSpeciesIDs())
        for (GrowthStage stage : {GrowthStage::sprout, GrowthStage::sapling, GrowthStage::mature}) {
            // This text feeds both the seed and the file names, so rewording a stage also reseeds
            // its trees.
            std::string stageText = stageName(stage);
            int height = treePictureHeight(species, stage);
            // The Halloween tree grows from the same seed, so it is the same tree in autumn dress.
            uint64_t seed = seedFor(species + "/" + stageText);
            for (bool halloween : {false, true}) {
                std::string path = halloween ? "assets/focus-forest-cozy-v2/environment/halloween/trees/halloween-" +
                                                   species + "_" + stageText + ".png"
                                             : "assets/focus-forest-cozy-v2/trees/" + species + "/" + species + "_" +
                                                   stageText + "_v2.png";
                // The copy capture stores the species string itself, not the loop reference, so
                // the callback can outlive these loops.
                out.push_back(imageAsset(path, 512, height, [=] {
                    return paintTree(treeDesign(species, stage, halloween, seed), seed);
                }));
            }
        }
}

} // namespace orvane::art
