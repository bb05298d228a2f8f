/*
 * Adds four art assets to the list, a sprite sheet and a JSON manifest for each of the two skins,
 * each with its own callback that makes the content.
 */
#include "art/AssetGroups.h"
#include "art/Canvas.h"
#include "art/PetArt.h"

namespace orvane::art {

void addPetAssets(std::vector<Asset>& out) {
    // 192 * 8 gives a width of 1536 and 208 * 11 a height of 2288.
    const int w = petCellWidth * petColumns, h = petCellHeight * petRowCount;
    out.push_back(imageAsset("assets/fennolux-pet/pibbet-spritesheet.png", w, h, [] { return paintPetSheet(false); }));
    out.push_back(imageAsset("assets/fennolux-pet/halloween/pibbet-halloween-spritesheet.png", w, h, [] { return paintPetSheet(true); }));
    out.push_back({"assets/fennolux-pet/pet.json", Asset::Kind::manifest, 0, 0, [] { return petManifest(false); }});
    out.push_back({"assets/fennolux-pet/halloween/pibbet-halloween-pet.json", Asset::Kind::manifest, 0, 0, [] { return petManifest(true); }});
}

} // namespace orvane::art
