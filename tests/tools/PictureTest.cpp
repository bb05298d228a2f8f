#include "ArtFiles.h"
#include "ModelAssetPaths.h"

#include "art/Canvas.h"
#include "platform/foundation/Json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace orvane::testing {
namespace {

art::Canvas load(const std::string& path) { return art::Canvas::fromPng((builtResources() / path).string()); }

int lowestPaintedRow(const art::Canvas& c) {
    for (int y = c.height() - 1; y >= 0; --y)
        for (int x = 0; x < c.width(); ++x)
            if (c.alphaAt(x, y) > 0) return y;
    return -1;
}

// The wallpaper stands a tree on the first row from the bottom that holds any paint, so that row
// must be the foot of the trunk, with transparent rows below it.
TEST(TreePictures, StandOnTheirTrunkAboveTransparentRows) {
    std::set<std::string> trees;
    auto halloween = halloweenSubstitutions();
    for (const auto& path : speciesStageImagePaths()) {
        trees.insert(path);
        trees.insert(halloween.at(path));
    }
    EXPECT_EQ(trees.size(), 48u);
    for (const auto& path : trees) {
        SCOPED_TRACE(path);
        art::Canvas tree = load(path);
        int foot = lowestPaintedRow(tree);
        ASSERT_GE(foot, 0);
        int transparentRows = tree.height() - 1 - foot;
        EXPECT_GE(transparentRows, 8);
        EXPECT_LT(static_cast<double>(transparentRows) / tree.height(), 0.1);
        // Only the trunk and its roots reach the lowest row, never a stray leaf at the side.
        int strays = 0;
        for (int x = 0; x < tree.width(); ++x)
            strays += tree.alphaAt(x, foot) > 0 && (x < tree.width() / 5 || x > tree.width() * 4 / 5);
        EXPECT_EQ(strays, 0);
    }
}

// The wallpaper keeps the diamond of a tile's top half: any hole there shows as a seam.
TEST(TerrainTiles, FillEveryPixelTheDiamondMaskKeeps) {
    std::vector<std::string> tiles = waterTileImagePaths();
    for (int n = 1; n <= 6; ++n) tiles.push_back("assets/focus-forest-cozy-v2/terrain/grass-moss-b-0" + std::to_string(n) + ".png");
    for (const auto& path : tiles) {
        SCOPED_TRACE(path);
        art::Canvas tile = load(path);
        int w = tile.width(), h = std::min(tile.height(), static_cast<int>(std::lround(w * 0.5)));
        int holes = 0;
        for (int i = 0; i < h; ++i) {
            double half = w * std::min(h - i, i + 1) / static_cast<double>(h);
            for (int j = 0; j < w; ++j)
                if (std::abs(j + 0.5 - w / 2.0) <= half && tile.alphaAt(j, i) != 255) ++holes;
        }
        EXPECT_EQ(holes, 0);
    }
}

struct Cell {
    int row, column;
};

art::Canvas cell(const art::Canvas& sheet, Cell c) {
    art::Canvas out(192, 208);
    out.draw(sheet, -c.column * 192.0, -c.row * 208.0);
    return out;
}

const char* sheets[] = {"assets/fennolux-pet/pibbet-spritesheet.png", "assets/fennolux-pet/halloween/pibbet-halloween-spritesheet.png"};

// Frames per row of every animation; the sheet is shown by moving a window over it, so paint
// touching a cell's edge would bleed into the neighbouring frame.
TEST(CompanionSheets, EveryFrameIsPaintedInsideItsCell) {
    const int framesPerRow[11] = {6, 8, 8, 4, 5, 0, 6, 6, 6, 8, 8};
    for (const char* path : sheets) {
        SCOPED_TRACE(path);
        art::Canvas sheet = load(path);
        ASSERT_EQ(sheet.width(), 1536);
        ASSERT_EQ(sheet.height(), 2288);
        for (int row = 0; row < 11; ++row)
            for (int column = 0; column < framesPerRow[row]; ++column) {
                SCOPED_TRACE(::testing::Message() << "row " << row << " column " << column);
                int painted = 0, edge = 0;
                for (int y = 0; y < 208; ++y)
                    for (int x = 0; x < 192; ++x) {
                        bool on = sheet.alphaAt(column * 192 + x, row * 208 + y) > 0;
                        painted += on;
                        edge += on && (x == 0 || y == 0 || x == 191 || y == 207);
                    }
                EXPECT_GT(painted, 192 * 208 / 8);
                EXPECT_EQ(edge, 0);
            }
    }
}

// Centre of the darkest opaque pixels of a frame: the pupils.
std::pair<double, double> eyeCentre(const art::Canvas& c) {
    double sx = 0, sy = 0;
    int n = 0;
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x) {
            uint32_t p = c.row(y)[x];
            if ((p >> 24) < 250) continue;
            int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            if (r < 70 && g < 70 && b < 70) {
                sx += x;
                sy += y;
                ++n;
            }
        }
    return n == 0 ? std::pair{0.0, 0.0} : std::pair{sx / n, sy / n};
}

TEST(CompanionSheets, EyesFollowEachOfTheSixteenLookDirections) {
    for (const char* path : sheets) {
        SCOPED_TRACE(path);
        art::Canvas sheet = load(path);
        std::vector<std::string> looks;
        for (int d = 0; d < 16; ++d) looks.push_back(cell(sheet, {d < 8 ? 9 : 10, d & 7}).png());
        EXPECT_EQ(std::set<std::string>(looks.begin(), looks.end()).size(), 16u);
        // Index 0 looks up, 4 right, 8 down, 12 left (clockwise, y growing upward on screen).
        auto up = eyeCentre(cell(sheet, {9, 0})), right = eyeCentre(cell(sheet, {9, 4}));
        auto down = eyeCentre(cell(sheet, {10, 0})), left = eyeCentre(cell(sheet, {10, 4}));
        EXPECT_GT(right.first, left.first + 4);
        EXPECT_GT(down.second, up.second + 3);
    }
}

TEST(CompanionManifests, DescribeAVersionTwoSheetLyingBesideThem) {
    const std::pair<const char*, const char*> skins[] = {
        {"assets/fennolux-pet/pet.json", "assets/fennolux-pet/"},
        {"assets/fennolux-pet/halloween/pibbet-halloween-pet.json", "assets/fennolux-pet/halloween/"},
    };
    for (auto [manifest, folder] : skins) {
        SCOPED_TRACE(manifest);
        auto text = readBytes(builtResources() / manifest);
        ASSERT_TRUE(text);
        Json json = platform::json::parseObject(*text);
        for (const char* key : {"id", "displayName", "description", "spritesheetPath"}) EXPECT_TRUE(json.at(key).is_string()) << key;
        ASSERT_TRUE(json.at("spriteVersionNumber").is_number_integer());
        EXPECT_EQ(json.at("spriteVersionNumber").get<int>(), 2);
        auto size = pngSize(builtResources() / folder / json.at("spritesheetPath").get<std::string>());
        ASSERT_TRUE(size);
        EXPECT_EQ(size->width, 1536);
        EXPECT_EQ(size->height, 2288);
    }
}

} // namespace
} // namespace orvane::testing
