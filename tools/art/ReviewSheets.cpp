/*
 * Composes finished PNG art into contact sheets and mock scenes, so that the pictures can be
 * judged side by side and in place. The sheets for trees, props and the companion lay files out in
 * fixed grids. The mock clearing builds an isometric island from the ground up: backdrop, sides,
 * tiles, pond, path, then standing objects from back to front. Each sheet reads its art from under
 * the root folder, so that art must be written first. The sheets share no canvases, which lets the
 * entry point at the end run them on separate threads.
 */
#include "art/ReviewSheets.h"

#include "art/Brush.h"
#include "art/Canvas.h"
#include "art/TreeArt.h"

#include <cairo.h>

#include "art/Random.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <cmath>
#include <fstream>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <map>
#include <memory>

namespace orvane::art {
namespace {

// Everyday trees sit in a folder per species and carry a "_v2" suffix; Halloween trees share one
// folder, use a prefix and have no suffix. The tree swap in mockClearing relies on this
// difference.
std::string treePath(const std::string& species, GrowthStage stage, bool halloween) {
    std::string g = stageName(stage);
    return halloween ? "assets/focus-forest-cozy-v2/environment/halloween/trees/halloween-" + species + "_" + g + ".png"
                     : "assets/focus-forest-cozy-v2/trees/" + species + "/" + species + "_" + g + "_v2.png";
}

void background(Canvas& c, Rgb top, Rgb bottom) {
    cairo_t* cr = c.cr();
    cairo_rectangle(cr, 0, 0, c.width(), c.height());
    brush::fillVertical(cr, 0, top, c.height(), bottom);
}

// Draws a sprite standing on `groundY` at width `w`, its foot found from its alpha like the renderer does.
void stand(Canvas& sheet, const Canvas& sprite, double cx, double groundY, double w) {
    // Empty rows are counted from the bottom up until a pixel with some alpha appears. A sprite
    // 200 high with 10 empty rows, drawn at half scale, has its foot 95 pixels below its top edge.
    int h = sprite.height();
    int transparentRows = 0;
    for (int y = h - 1; y >= 0; --y) {
        bool any = false;
        for (int x = 0; x < sprite.width() && !any; ++x) any = sprite.alphaAt(x, y) > 0;
        if (any) break;
        ++transparentRows;
    }
    double scale = w / sprite.width();
    double footFromTop = (h - transparentRows) * scale;
    // A soft ground shadow under the foot.
    brush::softSpot(sheet.cr(), cx + w * 0.06, groundY, w * 0.36, w * 0.1, Rgb{0.1, 0.12, 0.08}, 0.35);
    sheet.draw(sprite, cx - w / 2, groundY - footFromTop, 1.0, scale);
}

void treeSheet(const std::filesystem::path& root, const std::filesystem::path& file) {
    const auto& species = treeSpeciesIDs();
    const double cell = 220, big = 170;
    // Six columns of 220 pixels plus margins make 1360; the extra 140 below the species rows holds
    // the strip of small trees.
    int width = static_cast<int>(cell * 6 + 40), height = static_cast<int>(species.size() * 250 + 140);
    Canvas sheet(width, height);
    background(sheet, Rgb::hex(0xDCE6CF), Rgb::hex(0xB9C9A6));
    for (size_t i = 0; i < species.size(); ++i) {
        // Ground lines are 250 apart, starting at 230, which leaves room above each for a tree 170
        // wide.
        double ground = 230 + i * 250.0;
        int col = 0;
        for (bool halloween : {false, true})
            for (GrowthStage stage : {GrowthStage::sprout, GrowthStage::sapling, GrowthStage::mature}) {
                Canvas tree = Canvas::fromPng((root / treePath(species[i], stage, halloween)).string());
                double cx = 20 + cell * col + cell / 2;
                // The dark panel is painted once per row, just before the first Halloween tree, so
                // it lies behind all three of them and covers none.
                if (halloween && col == 3) {
                    cairo_rectangle(sheet.cr(), 20 + cell * 3, ground - 240, cell * 3, 250);
                    brush::color(sheet.cr(), Rgb::hex(0x3A3550), 0.85);
                    cairo_fill(sheet.cr());
                }
                stand(sheet, tree, cx, ground, big);
                ++col;
            }
    }
    // Every mature tree at 40 pixels: each must still read as its species.
    double y = species.size() * 250.0 + 110;
    // Each species takes 120 pixels, its Halloween tree 55 to the right of the everyday one. The
    // sheet's width has room for eleven species; a longer list needs a wider sheet or a smaller
    // step.
    for (size_t i = 0; i < species.size(); ++i)
        for (bool halloween : {false, true}) {
            Canvas tree = Canvas::fromPng((root / treePath(species[i], GrowthStage::mature, halloween)).string());
            stand(sheet, tree, 40 + i * 120.0 + (halloween ? 55 : 0), y, 40);
        }
    // Binary mode keeps the PNG bytes from being altered by newline translation on platforms that
    // do it.
    std::ofstream(file, std::ios::binary) << sheet.png();
}


// Every decoration, prop and landmark next to its Halloween twin, then the ground art.
void propSheet(const std::filesystem::path& root, const std::filesystem::path& file) {
    const std::string E = "assets/focus-forest-cozy-v2/environment/", P = E + "halloween/props/halloween-";
    // Left is the everyday file and right its Halloween twin; an empty string marks a side that
    // has no picture, as for the fallen log and the moon.
    std::vector<std::pair<std::string, std::string>> pairs;
    // These names and counts repeat the table in Props.cpp and have to be kept in step with it by
    // hand.
    const char* kinds[][3] = {{"shrubs", "shrub", "4"}, {"grass", "grass", "4"}, {"flowers", "flower", "4"}, {"mushrooms", "mushroom", "3"}, {"stones", "stone", "4"}};
    for (auto& k : kinds)
        for (int n = 1; n <= std::atoi(k[2]); ++n) {
            char name[48];
            std::snprintf(name, sizeof name, "%s-%02d.png", k[1], n);
            pairs.push_back({E + k[0] + "/" + name, P + name});
        }
    for (const char* f : {"lily-pads-blossom-v1.png", "reed-small-v1.png", "reflection-glints-v1.png"}) pairs.push_back({E + "pond/" + f, P + f});
    pairs.push_back({"assets/focus-forest-cozy-v2/landmarks/water-well.png", P + "water-well.png"});
    pairs.push_back({"assets/focus-forest-cozy-v2/landmarks/fallen-log.png", ""});
    for (const char* f : {"moon.png", "autumn-leaves.png", "scarecrow.png", "lantern-post.png", "pumpkin-lantern.png"}) pairs.push_back({"", E + "halloween/" + f});
    const int columns = 6;
    const double cellW = 300, cellH = 200;
    // Rounds up so a partly filled last row still gets space: the 29 pairs listed here give (29 +
    // 5) / 6 = 5 rows.
    int rows = static_cast<int>((pairs.size() + columns - 1) / columns);
    Canvas sheet(static_cast<int>(columns * cellW), static_cast<int>(rows * cellH + 620));
    background(sheet, Rgb::hex(0xDCE6CF), Rgb::hex(0xB9C9A6));
    cairo_t* cr = sheet.cr();
    for (size_t i = 0; i < pairs.size(); ++i) {
        // Pair 13 lands in column 1, row 2, so its cell starts at (300, 400).
        double x0 = (i % columns) * cellW, y0 = (i / columns) * cellH;
        cairo_rectangle(cr, x0 + cellW / 2, y0, cellW / 2, cellH);
        brush::color(cr, Rgb::hex(0x3A3550), 0.9);
        cairo_fill(cr);
        for (int h = 0; h < 2; ++h) {
            const std::string& path = h == 0 ? pairs[i].first : pairs[i].second;
            // The empty test must come first, because joining an empty path to the root names the
            // root folder itself, which exists.
            if (path.empty() || !std::filesystem::exists(root / path)) continue;
            Canvas art = Canvas::fromPng((root / path).string());
            // Fits the art into half a cell with 8 pixels free on each side. A 384 × 448 well gets
            // min(134 / 384, 184 / 448), about 0.35, so width is the limit here.
            double scale = std::min((cellW / 2 - 16) / art.width(), (cellH - 16) / art.height());
            sheet.draw(art, x0 + h * cellW / 2 + (cellW / 2 - art.width() * scale) / 2, y0 + (cellH - art.height() * scale) / 2, 1, scale);
        }
    }
    // Ground tiles as the wallpaper cuts them, and the island's own art.
    double y = rows * cellH + 20;
    // Six tiles at a step of 300 fill the 1800 pixel width. Unlike the pairs above, these tiles
    // are loaded without first checking that they exist.
    for (int n = 1; n <= 6; ++n) {
        char name[80];
        std::snprintf(name, sizeof name, "assets/focus-forest-cozy-v2/terrain/grass-moss-b-%02d.png", n);
        Canvas tile = Canvas::fromPng((root / name).string());
        sheet.draw(tile, 10 + (n - 1) * 300, y, 1, 280.0 / tile.width());
    }
    // Listed from north-west to south-east, row by row, and laid out in one line at a step of 200.
    const char* water[] = {"corner-north-west", "shore-north", "corner-north-east", "shore-west", "center", "shore-east", "corner-south-west", "shore-south", "corner-south-east"};
    for (int i = 0; i < 9; ++i) {
        Canvas tile = Canvas::fromPng((root / ("assets/focus-forest-cozy-v2/terrain/modular/water-moss-b-" + std::string(water[i]) + ".png")).string());
        sheet.draw(tile, 10 + i * 200, y + 300, 1, 180.0 / tile.width());
    }
    std::ofstream(file, std::ios::binary) << sheet.png();
}

// The companion's sheets on a checkered ground with the cell grid, then a few frames enlarged.
void petSheet(const std::filesystem::path& root, const std::filesystem::path& file) {
    Canvas normal = Canvas::fromPng((root / "assets/fennolux-pet/pibbet-spritesheet.png").string());
    Canvas halloween = Canvas::fromPng((root / "assets/fennolux-pet/halloween/pibbet-halloween-spritesheet.png").string());
    double k = 0.5;
    // Both sheets are placed by the size of the everyday one, so the Halloween sheet is expected
    // to match it.
    int w = static_cast<int>(normal.width() * k), h = static_cast<int>(normal.height() * k);
    Canvas sheet(w * 2 + 60, h + 40 + 2 * 160 + 40);
    cairo_t* cr = sheet.cr();
    for (int y = 0; y < sheet.height(); y += 16)
        for (int x = 0; x < sheet.width(); x += 16) {
            cairo_rectangle(cr, x, y, 16, 16);
            brush::color(cr, ((x + y) / 16) % 2 ? Rgb::hex(0xE8E4DA) : Rgb::hex(0xD6D2C8));
            cairo_fill(cr);
        }
    for (int s = 0; s < 2; ++s) {
        double x0 = 20 + s * (w + 20), y0 = 20;
        sheet.draw(s == 0 ? normal : halloween, x0, y0, 1, k);
        // At half scale a frame of 192 × 208 becomes 96 × 104. Nine vertical and twelve horizontal
        // lines enclose 8 columns and 11 rows.
        for (int c = 0; c <= 8; ++c) {
            cairo_move_to(cr, x0 + c * 96, y0);
            cairo_line_to(cr, x0 + c * 96, y0 + h);
        }
        for (int r = 0; r <= 11; ++r) {
            cairo_move_to(cr, x0, y0 + r * 104);
            cairo_line_to(cr, x0 + w, y0 + r * 104);
        }
        cairo_set_line_width(cr, 1);
        brush::color(cr, Rgb::hex(0x8A8070), 0.6);
        // The whole grid is stroked as one path, so the translucent lines do not turn darker where
        // they cross.
        cairo_stroke(cr);
    }
    // Frames at full size: the icon, a run, a wave, a jump, a review, and looks up, right, down, left.
    const int picks[][2] = {{0, 0}, {1, 2}, {2, 5}, {3, 0}, {4, 2}, {7, 1}, {8, 3}, {9, 0}, {9, 4}, {10, 0}, {10, 4}};
    double y = h + 50;
    for (int s = 0; s < 2; ++s)
        for (size_t i = 0; i < std::size(picks); ++i) {
            const Canvas& src = s == 0 ? normal : halloween;
            Canvas cell(192, 208);
            // Shifts the sheet so the chosen frame lands on a canvas of exactly one frame, whose
            // edges cut off the neighbours. Pick {2, 5} moves it by -960 and -416.
            cell.draw(src, -picks[i][1] * 192.0, -picks[i][0] * 208.0);
            // At 0.72 a frame is about 138 × 150 pixels, just inside the steps of 142 and 160.
            sheet.draw(cell, 10 + i * 142.0, y + s * 160, 1, 0.72);
        }
    std::ofstream(file, std::ios::binary) << sheet.png();
}

// ---- A small mock clearing, drawn roughly the way the wallpaper composes the art. ----

class ArtCache {
public:
    explicit ArtCache(std::filesystem::path root) : root_(std::move(root)) {}
    const Canvas* get(const std::string& path) {
        auto it = cache_.find(path);
        if (it != cache_.end()) return it->second.get();
        std::unique_ptr<Canvas> c;
        if (std::filesystem::exists(root_ / path)) c = std::make_unique<Canvas>(Canvas::fromPng((root_ / path).string()));
        // A missing file is stored as null too, so it is looked for on disk only once and callers
        // must be ready for a null pointer.
        return (cache_[path] = std::move(c)).get();
    }

private:
    std::filesystem::path root_;
    std::map<std::string, std::unique_ptr<Canvas>> cache_;
};

// Gives the empty space under the foot as a share of the sprite's height, the unit drawSprite
// expects for its vertical anchor. Ten empty rows of 200 give 0.05; a wholly transparent sprite
// gives 1.
double footAnchor(const Canvas& sprite) {
    int rows = 0;
    for (int y = sprite.height() - 1; y >= 0; --y) {
        bool any = false;
        for (int x = 0; x < sprite.width() && !any; ++x) any = sprite.alphaAt(x, y) > 0;
        if (any) break;
        ++rows;
    }
    return static_cast<double>(rows) / sprite.height();
}

// The masked top face of a terrain tile, as the wallpaper cuts it.
Canvas topFace(const Canvas& tile) {
    // The face is a diamond twice as wide as high; a tile shorter than that limits the height.
    int w = tile.width(), h = std::min(tile.height(), static_cast<int>(std::lround(w * 0.5)));
    Canvas face(w, h);
    face.draw(tile, 0, 0);
    // Cairo needs pending drawing flushed before its pixels are touched directly, and must be told
    // afterwards that they have changed.
    cairo_surface_flush(face.surface());
    for (int i = 0; i < h; ++i) {
        // Half the diamond's width at this row. For a 200 × 100 face it is 2 at row 0, grows to
        // 100 at rows 49 and 50, then shrinks again.
        double half = w * std::min(h - i, i + 1) / static_cast<double>(h);
        uint32_t* px = face.row(i);
        for (int j = 0; j < w; ++j)
            if (std::abs(j + 0.5 - w / 2.0) > half) px[j] = 0;
    }
    cairo_surface_mark_dirty(face.surface());
    return face;
}

// Holds the island's bounding box in sheet pixels and its grid size. Tiles, path and standing
// objects are all placed through its two mappings, which keeps them aligned.
struct Island {
    double x0, y0, w, h;
    int cols, rows;
    Point map(double fx, double fy) const { return {x0 + fx * w, y0 + fy * h}; }
    // Surface fractions → picture point on the isometric diamond.
    Point surface(double sx, double sy) const {
        // Moving along sx goes right and down, along sy left and down. With a 12 × 12 grid, (0, 0)
        // maps to the fractions (0.5, 0), (1, 0) to (1, 0.48) and (1, 1) to (0.5, 0.96).
        double n = cols + rows;
        return map(0.5 + (sx * cols - sy * rows) / n, (sx * cols + sy * rows) / (n + 1));
    }
};

// Places the sprite so its anchor falls on the given point. The horizontal anchor counts from the
// left and the vertical one from the bottom, so 0.5 and 0.5 centre it, and 0 stands its lower edge
// on the point.
void drawSprite(Canvas& sheet, const Canvas& sprite, Point at, double width, double anchorX, double anchorYFromBottom, double alpha = 1) {
    double scale = width / sprite.width();
    double height = sprite.height() * scale;
    sheet.draw(sprite, at.x - anchorX * width, at.y - (1 - anchorYFromBottom) * height, alpha, scale);
}

// The cell count is per side. Trees and decorations are numbers of attempts: spots that turn out
// to be blocked are skipped, so fewer may appear.
struct MockSetup {
    int width, height, cells, trees, decorations;
    bool halloween;
};

// Paints strictly in layers, each covering the one before, so the order of the blocks is part of
// the result. Most sizes derive from the island width and cell count, which lets the same code
// serve both small and full-screen scenes.
void mockClearing(const std::filesystem::path& root, const std::filesystem::path& file, MockSetup setup) {
    const bool halloween = setup.halloween;
    const int W = setup.width, H = setup.height, C = setup.cells;
    ArtCache art(root);
    const std::string A = "assets/focus-forest-cozy-v2/";
    // Maps an everyday path to its Halloween twin when the scene calls for it. If there is no twin
    // on disk it falls through to the everyday picture, as happens with the fallen log.
    auto pick = [&](const std::string& path) -> const Canvas* {
        if (halloween) {
            static const std::map<std::string, std::string> swaps;
            std::string e = A + "environment/";
            // Paths that already name Halloween art are left alone. Otherwise only the file name
            // is kept, so "shrubs/shrub-01.png" becomes "halloween-shrub-01.png" in the props
            // folder.
            if (path.rfind(e, 0) == 0 && path.find("halloween") == std::string::npos) {
                std::string last = path.substr(path.rfind('/') + 1);
                if (const Canvas* c = art.get(e + "halloween/props/halloween-" + last)) return c;
            }
            // The well lives under landmarks, outside the environment folder, so the rule above
            // does not reach it.
            if (path == A + "landmarks/water-well.png")
                if (const Canvas* c = art.get(e + "halloween/props/halloween-water-well.png")) return c;
            if (path.rfind(A + "trees/", 0) == 0) {
                std::string last = path.substr(path.rfind('/') + 1);
                last = last.substr(0, last.size() - 7) + ".png";  // drop "_v2.png"
                if (const Canvas* c = art.get(e + "halloween/trees/halloween-" + last)) return c;
            }
        }
        return art.get(path);
    };
    Canvas sheet(W, H);
    cairo_t* cr = sheet.cr();
    cairo_rectangle(cr, 0, 0, W, H);
    if (halloween) brush::fillVertical(cr, 0, Rgb::hex(0x2E2A48), H, Rgb::hex(0x5A4A5E));
    else brush::fillVertical(cr, 0, Rgb::hex(0xE8DDBC), H, Rgb::hex(0xB8C49A));
    brush::softSpot(cr, (halloween ? 0.84 : 0.16) * W, 0.18 * H, 1.1 * W, 1.1 * H, halloween ? Rgb::hex(0x9698C0) : Rgb::hex(0xE0B25D), halloween ? 0.12 : 0.16);
    if (halloween) {
        if (const Canvas* moon = art.get(A + "environment/halloween/moon.png")) {
            double d = 0.1 * std::min(W, H);
            brush::softSpot(cr, 0.84 * W, 0.17 * H, 3.5 * d, 3.5 * d, Rgb::hex(0xF4E7C6), 0.16);
            drawSprite(sheet, *moon, {0.84 * W, 0.17 * H}, d, 0.5, 0.5);
        }
    }
    if (const Canvas* canopy = art.get(A + "background/forest-canopy-v1.png")) {
        // The larger ratio makes the canopy cover the whole sheet, with the excess running over
        // the edges.
        double k = std::max(static_cast<double>(W) / canopy->width(), static_cast<double>(H) / canopy->height());
        // Measured upward from the bottom edge, hence zero or negative. With H = 1000 and a canopy
        // 1200 high it is -100, which puts the top at -100 and centres the picture.
        double spriteH = canopy->height() * k, bottomY = std::min(0.5 * H - 0.5 * spriteH, 0.0);
        sheet.draw(*canopy, W / 2.0 - canopy->width() * k / 2, H - bottomY - spriteH, 0.32, k);
    }
    const double n = 2.0 * C, e = 1.65 / (n + 1);
    double islandW = W * 0.78;
    // The height is chosen so the top face comes out twice as wide as high. For W = 1600 and 12
    // cells the box is 1248 × 650, and the face takes 24 / 25 of that, or 624.
    Island is{(W - islandW) / 2, H * 0.24, islandW, islandW * (n + 1) / (2 * n), C, C};
    Point top = is.map(0.5, 0), right = is.map(1, C / (n + 1)), bottom = is.map(0.5, n / (n + 1)), left = is.map(0, C / (n + 1));
    // The sides hang below the face by 1.65 grid steps, about 43 pixels in the 1600 wide scene.
    double depth = e * is.h;
    if (const Canvas* shadow = art.get(A + "shadows/island-shadow.png")) {
        double w = is.w * 1.085;
        drawSprite(sheet, *shadow, {is.x0 + is.w / 2, is.y0 + (n / (n + 1) + e) * is.h / 2}, w, 0.5, 0.5, 0.3);
    }
    // Island sides with the soil texture repeated along each face.
    const Canvas* soil = art.get(A + "shadows/island-soil-organic-v3.png");
    // The first pass draws the side from left to bottom corner, the second from bottom to right,
    // in a darker tone.
    for (int side = 0; side < 2; ++side) {
        Point a = side == 0 ? left : bottom, b = side == 0 ? bottom : right;
        cairo_new_path(cr);
        cairo_move_to(cr, a.x, a.y);
        cairo_line_to(cr, b.x, b.y);
        cairo_line_to(cr, b.x, b.y + depth);
        cairo_line_to(cr, a.x, a.y + depth);
        cairo_close_path(cr);
        brush::color(cr, Rgb::hex(side == 0 ? 0x6A5836 : 0x55462F));
        // The outline is kept because it becomes the clip for the soil texture below.
        cairo_fill_preserve(cr);
        if (soil) {
            // The length of one repeat along the edge keeps the texture's proportions once its
            // height is scaled to the side's depth.
            double repeat = depth * soil->width() / soil->height();
            double len = std::hypot(b.x - a.x, b.y - a.y);
            cairo_pattern_t* p = cairo_pattern_create_for_surface(soil->surface());
            cairo_pattern_set_extend(p, CAIRO_EXTEND_REPEAT);
            cairo_matrix_t m;
            // Maps texture pixels to the sheet: the texture's x axis follows the slanted edge
            // while its y axis stays vertical, so the soil is sheared to fit the face.
            cairo_matrix_init(&m, (b.x - a.x) / len * repeat / soil->width(), (b.y - a.y) / len * repeat / soil->width(), 0,
                              depth / soil->height(), a.x, a.y);
            // Cairo's pattern matrix goes from user space to pattern space, so the mapping has to
            // be inverted before it is set.
            cairo_matrix_invert(&m);
            cairo_pattern_set_matrix(p, &m);
            cairo_set_source(cr, p);
            cairo_save(cr);
            cairo_clip(cr);
            cairo_paint_with_alpha(cr, side == 0 ? 0.86 : 0.74);
            cairo_rectangle(cr, 0, 0, W, H);
            brush::color(cr, Rgb{0, 0, 0}, side == 0 ? 0.0 : 0.12);
            cairo_fill(cr);
            cairo_restore(cr);
            cairo_pattern_destroy(p);
        }
        // When there is no soil picture the kept outline is still the current path, and could join
        // the next shape drawn.
        cairo_new_path(cr);
    }
    // Pond cells and path cells of this little clearing.
    const int pc0 = static_cast<int>((0.381 - 0.1) * C), pc1 = pc0 + std::max(3, static_cast<int>(std::lround(0.2 * C))) - 1;
    const int pr0 = static_cast<int>((0.24 - 0.1) * C), pr1 = pr0 + std::max(3, static_cast<int>(std::lround(0.2 * C))) - 1;
    auto isPond = [&](int c, int r) { return c >= pc0 && c <= pc1 && r >= pr0 && r <= pr1; };
    std::vector<Point> pathPoints = {{0.5, 1.0}, {0.47, 0.82}, {0.54, 0.69}, {0.56, 0.56}, {0.7, 0.44}, {0.82, 0.3}, {0.93, 0.16}, {1.0, 0.1}};
    std::vector<std::pair<int, int>> pathCells;
    for (double t = 0; t <= 1.0; t += 0.002) {
        double f = t * (pathPoints.size() - 1);
        // Holds the index at the last segment, so that at t = 1 the point after it still exists.
        // At t = 0.5, f is 3.5 and the result lies halfway between the fourth and fifth points.
        size_t k = std::min(pathPoints.size() - 2, static_cast<size_t>(f));
        Point p = pathPoints[k] + (pathPoints[k + 1] - pathPoints[k]) * (f - k);
        // Points on the far edge have a fraction of 1.0, which would index one cell past the grid
        // without the limit.
        std::pair<int, int> cell{std::min(C - 1, static_cast<int>(p.x * C)), std::min(C - 1, static_cast<int>(p.y * C))};
        if (pathCells.empty() || pathCells.back() != cell) pathCells.push_back(cell);
    }
    // Counts the eight neighbours of a path cell as well, so plain grass reaches one cell beyond
    // the path.
    auto nearPath = [&](int c, int r) {
        for (auto [pc, pr] : pathCells)
            if (std::abs(pc - c) <= 1 && std::abs(pr - r) <= 1) return true;
        return false;
    };
    std::map<std::string, Canvas> faces;
    // Cuts each tile's diamond once and reuses it. Map entries do not move when others are added,
    // so the returned pointers stay valid; a missing tile gives null and its cell is skipped.
    auto face = [&](const std::string& path) -> const Canvas* {
        auto it = faces.find(path);
        if (it != faces.end()) return &it->second;
        const Canvas* tile = art.get(path);
        if (!tile) return nullptr;
        return &faces.emplace(path, topFace(*tile)).first->second;
    };
    double cellW = 2 * is.w / n;
    for (int r = 0; r < C; ++r)
        for (int c = 0; c < C; ++c) {
            std::string path = A + "terrain/grass-moss-b-01.png";
            // The choice depends only on the cell's position, so repeated runs give the same
            // ground. Hashes divisible by 13 select one of the variants 02 to 06.
            uint64_t h = (static_cast<uint64_t>(c + 1) * 73856093u) ^ (static_cast<uint64_t>(r + 1) * 19349663u);
            if (h % 13 == 0) {
                char name[64];
                std::snprintf(name, sizeof name, "terrain/grass-moss-b-%02d.png", static_cast<int>((h / 13) % 5) + 2);
                path = A + name;
            }
            if (isPond(c, r)) {
                std::string v = "center";
                bool N = r == pr0, S = r == pr1, Wst = c == pc0, E = c == pc1;
                // Corners come before edges, because a corner cell also satisfies the tests for
                // both of its edges.
                if (N && Wst) v = "corner-north-west";
                else if (N && E) v = "corner-north-east";
                else if (S && E) v = "corner-south-east";
                else if (S && Wst) v = "corner-south-west";
                else if (N) v = "shore-north";
                else if (S) v = "shore-south";
                else if (Wst) v = "shore-west";
                else if (E) v = "shore-east";
                path = A + "terrain/modular/water-moss-b-" + v + ".png";
            } else if (nearPath(c, r)) {
                path = A + "terrain/grass-moss-b-01.png";
            }
            if (const Canvas* f = face(path)) {
                // This is the top corner of the cell's diamond. In a 12 × 12 grid, cell (3, 1)
                // sits at 2 / 24 + 0.5 across and 4 / 25 down the island box.
                Point at = is.map((c - r) / n + 0.5, (c + r) / (n + 1));
                // Drawing each face one pixel wider than its cell covers hairline gaps between
                // neighbours.
                sheet.draw(*f, at.x - (cellW + 1) / 2, at.y, 1.0, (cellW + 1) / f->width());
            }
        }
    // The pond surface over its cells.
    if (const Canvas* pond = art.get(A + "terrain/modular/cozy-pond-integrated-v4.png")) {
        double w = is.w * (pc1 - pc0 + 1.0) / C * 1.5;
        // The added 1 puts the point at the middle of the covered cells: columns 3 to 5 give 4.5 /
        // 12.
        Point at = is.surface((pc0 + pc1 + 1) / 2.0 / C, (pr0 + pr1 + 1) / 2.0 / C);
        drawSprite(sheet, *pond, at, w, 0.5, 0.6, halloween ? 0.85 : 1.0);
    }
    // The path as three soft bands.
    std::vector<Point> line;
    for (Point p : pathPoints) line.push_back(is.surface(p.x, p.y));
    cairo_save(cr);
    cairo_move_to(cr, top.x, top.y);
    cairo_line_to(cr, right.x, right.y);
    cairo_line_to(cr, bottom.x, bottom.y);
    cairo_line_to(cr, left.x, left.y);
    cairo_close_path(cr);
    // The clip lasts until the restore after the tint, keeping the round path ends and the light
    // zones from spilling over the island's edge.
    cairo_clip(cr);
    struct Band {
        double w;
        uint32_t c;
        double a;
    };
    // Widths are in tile widths and run from broad to narrow, so each band lies on the one before.
    // For tiles of 104 pixels they come to about 39, 21 and 11.
    for (Band b : {Band{0.098 * 2 * 1.9, 0x8F8B50, 0.14}, Band{0.054 * 2 * 1.9, 0x746344, 0.39}, Band{0.027 * 2 * 1.9, 0x5F543E, 0.16}}) {
        cairo_new_path(cr);
        brush::smoothOpen(cr, line);
        cairo_set_line_width(cr, b.w * cellW);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        brush::color(cr, Rgb::hex(b.c), b.a);
        cairo_stroke(cr);
    }
    // Light zones and the warm tint over the top face.
    brush::softSpot(cr, is.map(0.3, 0.28).x, is.map(0.3, 0.28).y, is.w * 0.4, is.h * 0.35, Rgb::hex(0xC8C070), 0.16);
    brush::softSpot(cr, is.map(0.72, 0.7).x, is.map(0.72, 0.7).y, is.w * 0.35, is.h * 0.3, Rgb::hex(0x2A3420), 0.16);
    cairo_new_path(cr);
    cairo_move_to(cr, top.x, top.y);
    cairo_line_to(cr, right.x, right.y);
    cairo_line_to(cr, bottom.x, bottom.y);
    cairo_line_to(cr, left.x, left.y);
    cairo_close_path(cr);
    brush::color(cr, halloween ? Rgb::hex(0x6A6A9A) : Rgb::hex(0xE0B25D), halloween ? 0.12 : 0.1);
    cairo_fill(cr);
    cairo_restore(cr);

    // Everything standing, drawn back to front.
    const double ref = std::min(is.w * 12 / C, is.w);
    // Position is in surface fractions and width in pixels. With footprint set, the sprite stands
    // on its lowest visible pixel; otherwise it is centred on the point.
    struct Thing {
        double sx, sy;
        std::string path;
        double width;
        bool footprint, shadow;
    };
    std::vector<Thing> things;
    // Fixed seeds make the scene repeatable. Every placement draws from this one sequence, so an
    // added or removed draw shifts everything after it.
    Rng rng(halloween ? 7 : 5);
    auto blocked = [&](double sx, double sy) {
        int c = static_cast<int>(sx * C), r = static_cast<int>(sy * C);
        // Keeps the pond free together with a ring of one cell around it.
        if (c >= pc0 - 1 && c <= pc1 + 1 && r >= pr0 - 1 && r <= pr1 + 1) return true;
        for (auto [pc, pr] : pathCells)
            if (std::abs(pc - c) <= 0 && std::abs(pr - r) <= 0) return true;
        // The well is added later at this same spot, so a circle of radius 0.09 is kept clear for
        // it; the two positions must change together.
        return std::hypot(sx - 5.0 / 7, sy - 479.0 / 840) < 0.09;
    };
    // Names listed twice are twice as likely: oak, birch and sugi at 2 in 10, the others at 1 in
    // 10.
    const char* species[] = {"oak", "birch", "blossom", "ginkgo", "ume", "momiji", "sugi", "oak", "birch", "sugi"};
    for (int i = 0; i < setup.trees; ++i) {
        double sx = rng.range(0.06, 0.94), sy = rng.range(0.06, 0.94);
        if (blocked(sx, sy)) continue;
        std::string s = i == 3 ? "ancient-oak" : species[rng.below(10)];
        // With 34 attempts, numbers 4, 15 and 26 are saplings and 7 is a sprout, as far as their
        // spots are free.
        std::string stage = i % 11 == 4 ? "sapling" : i % 29 == 7 ? "sprout" : "mature";
        // The upper limit matters for the ancient oak, whose largest product, 1.3 × 1.12 = 1.456,
        // is cut to 1.42.
        double scale = std::clamp(rng.range(0.85, 1.3) * (s == "ancient-oak" ? 1.12 : s == "blossom" ? 1.03 : 1.0), 0.82, 1.42);
        things.push_back({sx, sy, A + "trees/" + s + "/" + s + "_" + stage + "_v2.png", ref * 0.048 * scale, true, true});
    }
    const char* kinds[][2] = {{"shrubs", "shrub"}, {"grass", "grass"}, {"flowers", "flower"}, {"mushrooms", "mushroom"}, {"stones", "stone"}};
    for (int i = 0; i < setup.decorations; ++i) {
        double sx = rng.range(0.05, 0.95), sy = rng.range(0.05, 0.95);
        if (blocked(sx, sy)) continue;
        int k = i % 5;
        int m = k == 3 ? 3 : 4;
        char name[96];
        // The kind changes with each step and the number after every five. For i = 27 the kind is
        // flowers and 5 % 4 + 1 gives flower-02; mushrooms wrap at three.
        std::snprintf(name, sizeof name, "environment/%s/%s-%02d.png", kinds[k][0], kinds[k][1], i / 5 % m + 1);
        double base = k == 0 ? 0.031 : k == 1 ? 0.017 : k == 2 ? 0.016 : k == 3 ? 0.018 : 0.019;
        things.push_back({sx, sy, A + name, ref * base, false, k == 0});
    }
    things.push_back({5.0 / 7, 479.0 / 840, A + "landmarks/water-well.png", ref * 0.052, false, true});
    // Pond props around the 3 × 3 pond (cells 2 … 4).
    double c0 = pc0, c1 = pc1, r0 = pr0, r1 = pr1, spanC = c1 - c0, spanR = r1 - r0;
    things.push_back({(c0 + 1.52) / C, (r1 + 0.05) / C, A + "landmarks/fallen-log.png", ref * 0.028, true, true});
    things.push_back({(c1 - 0.12) / C, (r0 + 1.02) / C, A + "environment/stones/stone-01.png", ref * 0.019, true, true});
    things.push_back({(c0 + 0.82) / C, (r0 + 1.12) / C, A + "environment/stones/stone-02.png", ref * 0.016, true, true});
    things.push_back({(spanC * 0.03 + c0) / C, (spanR * 0.5 + r0) / C, A + "environment/pond/reed-small-v1.png", ref * 0.02, true, false});
    things.push_back({(spanC * 1.02 + c0) / C, (spanR * 0.72 + r0) / C, A + "environment/pond/reed-small-v1.png", ref * 0.014, true, false});
    things.push_back({(spanC * 0.66 + c0) / C, (spanR * 0.42 + r0) / C, A + "environment/pond/lily-pads-blossom-v1.png", ref * 0.022, false, false});
    things.push_back({(spanC * 0.38 + c0) / C, (spanR * 0.82 + r0) / C, A + "environment/pond/reflection-glints-v1.png", ref * 0.014, false, false});
    if (halloween) {
        things.push_back({0.55, 0.62, A + "environment/halloween/scarecrow.png", ref * 0.046, true, true});
        for (double t : {0.25, 0.5, 0.75})
            things.push_back({0.5 + t * 0.45 + 0.03, 1 - t * 0.85, A + "environment/halloween/lantern-post.png", ref * 0.021, true, true});
    }
    // With equal columns and rows, height in the picture grows with sx + sy, so a smaller sum is
    // farther back. The stable sort keeps insertion order for ties.
    std::stable_sort(things.begin(), things.end(), [](const Thing& a, const Thing& b) { return a.sx + a.sy < b.sx + b.sy; });
    // Leaves go down before any standing object, so they lie under both shadows and sprites.
    if (halloween)
        if (const Canvas* leaves = art.get(A + "environment/halloween/autumn-leaves.png"))
            for (int i = 0; i < 14; ++i) {
                Point p = is.surface(rng.range(0.1, 0.9), rng.range(0.1, 0.9));
                drawSprite(sheet, *leaves, p, ref * (0.045 + 0.007 * (i % 4)), 0.5, 0.5, 0.78);
            }
    const Canvas* shadowArt = art.get(A + "shadows/object-shadow.png");
    for (const Thing& t : things) {
        const Canvas* sprite = pick(t.path);
        // Keeps objects a little inside the rim, including those placed by fixed fractions.
        Point at = is.surface(std::clamp(t.sx, 0.04, 0.96), std::clamp(t.sy, 0.04, 0.96));
        if (t.shadow && shadowArt) drawSprite(sheet, *shadowArt, {at.x + 0.1 * t.width, at.y + 0.03 * t.width}, t.width * 0.76, 0.5, 0.5, 0.42);
        if (!sprite) continue;
        double anchor = t.footprint ? footAnchor(*sprite) : 0.5;
        drawSprite(sheet, *sprite, at, t.width, 0.5, anchor);
        if (halloween && t.path.find("lantern-post") != std::string::npos) {
            double h = t.width * sprite->height() / sprite->width();
            // The glow's centre is 0.755 across the sprite and 0.49 of its height above its lower
            // edge, which lies below the ground point by the anchor share. It must follow the lamp
            // if that art changes.
            double x = at.x - 0.5 * t.width + 0.755 * t.width, y = at.y + anchor * h - 0.49 * h;
            brush::softSpot(cr, x, y, t.width * 1.1, t.width * 1.1, Rgb::hex(0xF2B864), 0.55);
        }
    }
    std::ofstream(file, std::ios::binary) << sheet.png();
}

} // namespace

// Starts every sheet on its own thread and waits for all of them, so one failure does not stop the
// others. The functions hold references to both path arguments, which is sound because every
// thread is joined before this returns.
void writeReviewSheets(const std::filesystem::path& root, const std::filesystem::path& reviewDir) {
    std::filesystem::create_directories(reviewDir);
    std::vector<std::function<void()>> sheets = {
        [&] { treeSheet(root, reviewDir / "trees.png"); },
        [&] { propSheet(root, reviewDir / "props.png"); },
        [&] { petSheet(root, reviewDir / "companion.png"); },
        [&] { mockClearing(root, reviewDir / "mock-clearing.png", {1600, 1000, 12, 34, 48, false}); },
        [&] { mockClearing(root, reviewDir / "mock-clearing-halloween.png", {1600, 1000, 12, 34, 48, true}); },
        [&] { mockClearing(root, reviewDir / "mock-forest-full-screen.png", {2560, 1440, 20, 260, 128, false}); },
    };
    std::vector<std::thread> threads;
    std::mutex lock;
    std::string failure;
    for (auto& sheet : sheets)
        threads.emplace_back([&, sheet] {
            try {
                sheet();
            } catch (const std::exception& e) {
                // An exception leaving a thread would end the process, so its text is stored here
                // instead. Several threads may fail at once, hence the lock; the last message
                // stored is the one reported.
                std::lock_guard<std::mutex> guard(lock);
                failure = e.what();
            }
        });
    for (auto& t : threads) t.join();
    // Read without the lock, since all threads have finished by now.
    if (!failure.empty()) throw std::runtime_error("review sheets: " + failure);
}

} // namespace orvane::art
