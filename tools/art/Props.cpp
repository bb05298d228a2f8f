/*
 * Fills asset lists with small props, pond pieces and landmarks, pairing an output path and pixel
 * size with a function that paints the picture. Two tables drive both the everyday and the
 * Halloween entries, so one new row yields both looks. The size in a row has to agree with what
 * its paint function produces. The review sheets spell out these paths again, so a renamed file
 * must be changed there too.
 */
#include "art/AssetGroups.h"
#include "art/HalloweenArt.h"
#include "art/PropArt.h"
#include "art/TreeArt.h"

#include <cstdio>

namespace orvane::art {
namespace {

const std::string env = "assets/focus-forest-cozy-v2/environment/";
const std::string props = "assets/focus-forest-cozy-v2/environment/halloween/props/";

// Pads the number to two digits, so ("shrub", 1) gives "shrub-01.png"; the buffer holds 31
// characters and longer names are cut.
std::string numbered(const char* kind, int n) {
    char name[32];
    std::snprintf(name, sizeof name, "%s-%02d.png", kind, n);
    return name;
}

struct Kind {
    const char* folder;
    const char* kind;
    int count;
    int width, height;
    Canvas (*paint)(int, bool);
};

const Kind kinds[] = {
    {"shrubs", "shrub", 4, 256, 208, paintShrub},
    {"grass", "grass", 4, 192, 128, paintGrassTuft},
    {"flowers", "flower", 4, 192, 144, paintFlowers},
    {"mushrooms", "mushroom", 3, 160, 160, paintMushrooms},
    {"stones", "stone", 4, 192, 144, paintStones},
};

struct PondProp {
    const char* file;
    int width, height;
    Canvas (*paint)(bool);
};

const PondProp pondProps[] = {
    {"lily-pads-blossom-v1.png", 320, 176, paintLilyPads},
    {"reed-small-v1.png", 192, 256, paintReeds},
    {"reflection-glints-v1.png", 256, 128, paintGlints},
};

} // namespace

void addDecorationAssets(std::vector<Asset>& out) {
    for (const Kind& k : kinds)
        for (int n = 1; n <= k.count; ++n) {
            // The closure takes the function pointer and number by value because it can run after
            // this loop has ended.
            auto paint = k.paint;
            out.push_back(imageAsset(env + k.folder + "/" + numbered(k.kind, n), k.width, k.height, [paint, n] { return paint(n, false); }));
        }
    for (const PondProp& p : pondProps) {
        auto paint = p.paint;
        out.push_back(imageAsset(env + "pond/" + p.file, p.width, p.height, [paint] { return paint(false); }));
    }
}

void addLandmarkAssets(std::vector<Asset>& out) {
    out.push_back(imageAsset("assets/focus-forest-cozy-v2/landmarks/water-well.png", 384, 448, [] { return paintWell(false); }));
    out.push_back(imageAsset("assets/focus-forest-cozy-v2/landmarks/fallen-log.png", 384, 224, [] { return paintFallenLog(false); }));
}

void addHalloweenAssets(std::vector<Asset>& out) {
    // Every decoration, pond prop and the well has a Halloween twin of the same size.
    for (const Kind& k : kinds)
        for (int n = 1; n <= k.count; ++n) {
            auto paint = k.paint;
            // Halloween twins share one flat folder, so file names must stay distinct across both
            // tables; the everyday folder is not part of the path.
            out.push_back(imageAsset(props + "halloween-" + numbered(k.kind, n), k.width, k.height, [paint, n] { return paint(n, true); }));
        }
    for (const PondProp& p : pondProps) {
        auto paint = p.paint;
        out.push_back(imageAsset(props + "halloween-" + p.file, p.width, p.height, [paint] { return paint(true); }));
    }
    out.push_back(imageAsset(props + "halloween-water-well.png", 384, 448, [] { return paintWell(true); }));
    const std::string h = env + "halloween/";
    out.push_back(imageAsset(h + "moon.png", 512, 512, [] { return paintMoon(512); }));
    out.push_back(imageAsset(h + "autumn-leaves.png", 384, 208, [] { return paintAutumnLeaves(384, 208); }));
    out.push_back(imageAsset(h + "scarecrow.png", 256, 384, [] { return paintScarecrow(256, 384); }));
    out.push_back(imageAsset(h + "lantern-post.png", 192, 384, [] { return paintLanternPost(192, 384); }));
    out.push_back(imageAsset(h + "pumpkin-lantern.png", 256, 224, [] { return paintPumpkinLantern(256, 224); }));
}

} // namespace orvane::art
