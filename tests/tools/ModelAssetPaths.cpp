#include "ModelAssetPaths.h"

#include <cstdio>

namespace orvane::testing {
namespace {

const std::string forest = "assets/focus-forest-cozy-v2/";
const std::vector<std::string> species = {"oak", "birch", "blossom", "ginkgo", "ume", "momiji", "sugi", "ancient-oak"};
const std::vector<std::string> stages = {"sprout", "sapling", "mature"};
const std::vector<std::string> layouts = {"woodland-clearing", "winding-path", "twin-groves", "forest-edge"};

std::string numbered(const char* pattern, int n) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, n);
    return text;
}

} // namespace

std::vector<std::string> speciesStageImagePaths() {
    std::vector<std::string> out;
    for (const auto& s : species)
        for (const auto& g : stages) out.push_back(forest + "trees/" + s + "/" + s + "_" + g + "_v2.png");
    return out;
}

std::vector<std::string> decorationImagePaths() {
    struct Kind {
        const char* folder;
        const char* pattern;
        int files;
    };
    std::vector<std::string> out;
    for (Kind k : {Kind{"shrubs", "shrub-%02d", 4}, Kind{"grass", "grass-%02d", 4}, Kind{"flowers", "flower-%02d", 4},
                   Kind{"mushrooms", "mushroom-%02d", 3}, Kind{"stones", "stone-%02d", 4}})
        for (int n = 1; n <= k.files; ++n) out.push_back(forest + "environment/" + k.folder + "/" + numbered(k.pattern, n) + ".png");
    return out;
}

std::vector<std::string> waterTileImagePaths() {
    std::vector<std::string> out;
    for (const char* v : {"center", "shore-north", "shore-east", "shore-south", "shore-west", "corner-north-west",
                          "corner-north-east", "corner-south-east", "corner-south-west"})
        out.push_back(forest + "terrain/modular/water-moss-b-" + v + ".png");
    return out;
}

std::vector<std::string> layoutImagePaths() {
    std::vector<std::string> out;
    for (const auto& id : layouts) out.push_back(forest + "paths/" + id + ".png");
    out.push_back(forest + "landmarks/water-well.png");
    return out;
}

std::vector<std::string> pondDecorationImagePaths() {
    return {forest + "landmarks/fallen-log.png", forest + "environment/stones/stone-01.png",
            forest + "environment/stones/stone-02.png", forest + "environment/pond/reed-small-v1.png",
            forest + "environment/pond/lily-pads-blossom-v1.png", forest + "environment/pond/reflection-glints-v1.png"};
}

std::vector<std::string> defaultEnvironmentImagePaths() {
    std::vector<std::string> out;
    for (int n = 1; n <= 6; ++n) out.push_back(forest + numbered("terrain/grass-moss-b-%02d.png", n));
    for (const char* p : {"shadows/object-shadow.png", "shadows/island-shadow.png", "shadows/island-soil-organic-v3.png",
                          "shadows/island-grass-lip.png", "background/forest-canopy-v1.png"})
        out.push_back(forest + p);
    return out;
}

std::map<std::string, std::string> halloweenSubstitutions() {
    const std::string e = forest + "environment/", p = e + "halloween/props";
    std::map<std::string, std::string> table;
    std::vector<std::string> props;
    for (int n = 1; n <= 4; ++n) props.push_back("shrubs/shrub-0" + std::to_string(n) + ".png");
    for (int n = 1; n <= 4; ++n) props.push_back("stones/stone-0" + std::to_string(n) + ".png");
    for (int n = 1; n <= 3; ++n) props.push_back("mushrooms/mushroom-0" + std::to_string(n) + ".png");
    for (const char* f : {"pond/lily-pads-blossom-v1.png", "pond/reed-small-v1.png", "pond/reflection-glints-v1.png"}) props.push_back(f);
    for (const auto& r : props) table[e + r] = p + "/halloween-" + r.substr(r.rfind('/') + 1);
    table[forest + "landmarks/water-well.png"] = p + "/halloween-water-well.png";
    for (auto [kind, folder] : {std::pair{"flower", "flowers"}, std::pair{"grass", "grass"}})
        for (int n = 1; n <= 4; ++n) {
            std::string file = std::string(kind) + "-0" + std::to_string(n) + ".png";
            table[e + folder + "/" + file] = p + "/halloween-" + file;
        }
    for (const auto& s : species)
        for (const auto& g : stages)
            table[forest + "trees/" + s + "/" + s + "_" + g + "_v2.png"] = e + "halloween/trees/halloween-" + s + "_" + g + ".png";
    return table;
}

std::vector<std::string> modelAssetPaths() {
    std::vector<std::string> all;
    for (const auto& list : {speciesStageImagePaths(), decorationImagePaths(), waterTileImagePaths(), layoutImagePaths(),
                             pondDecorationImagePaths(), defaultEnvironmentImagePaths()})
        all.insert(all.end(), list.begin(), list.end());
    for (const auto& [from, to] : halloweenSubstitutions()) {
        all.push_back(from);
        all.push_back(to);
    }
    return all;
}

} // namespace orvane::testing
