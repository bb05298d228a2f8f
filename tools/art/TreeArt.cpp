/*
 * Turns a species, a growth stage, a season and a seed into a TreeDesign, a description made of
 * limbs, leaf clumps, sprigs and colours; nothing is drawn here. Sprouts take a path of their own,
 * while saplings and mature trees start from shared colours and sizes, get a skeleton and crown
 * from their species' branch, and receive autumn changes last. One random generator is handed
 * through all steps, so the same arguments give the same tree, and an extra draw anywhere alters
 * what follows it. Species are matched by string, and an unknown one throws.
 */
#include "art/TreeArt.h"

#include "art/Random.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>

namespace orvane::art {
namespace {

constexpr int pictureWidth = 512;
// Mature oaks, 576 rows high, therefore stand at row 554, and all heights are measured upward from
// that foot.
constexpr double footMargin = 22;  // transparent rows under the foot

// The five colours run from dark to light, as they do in every ramp of the table.
Ramp ramp(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e) {
    return {Rgb::hex(a), Rgb::hex(b), Rgb::hex(c), Rgb::hex(d), Rgb::hex(e)};
}

// The table fills this by position, and both `leaves` and `bark` are ramps, so swapping them would
// still compile and give a tree the wrong colours.
struct Look {
    Ramp leaves;
    Rgb outline;
    Ramp bark;
    Rgb barkMark;
    Foliage foliage;
};

struct SpeciesLooks {
    Look day, halloween;
};

const std::map<std::string, SpeciesLooks>& looks() {
    // Built once on first use and kept for the whole run, which lets lookFor hand out references
    // into it. A new species needs an entry here, an id in treeSpeciesIDs and a branch in
    // treeDesign.
    static const std::map<std::string, SpeciesLooks> table = [] {
        std::map<std::string, SpeciesLooks> t;
        Ramp brownBark = ramp(0x3A2A1E, 0x5A3F2B, 0x74543A, 0x946F4D, 0xB89670);
        Ramp duskBark = ramp(0x2A2028, 0x3F3036, 0x55424A, 0x6E5A5C, 0x8C7772);
        t["oak"] = {{ramp(0x2C4722, 0x43682F, 0x5E8A38, 0x86AD48, 0xC2D46E), Rgb::hex(0x1E2F17), brownBark, Rgb::hex(0x2E2016), Foliage::leafy},
                    {ramp(0x6A2A16, 0x9A431C, 0xC76526, 0xE89338, 0xF8C66A), Rgb::hex(0x3A1A10), duskBark, Rgb::hex(0x1E1418), Foliage::leafy}};
        t["ancient-oak"] = {{ramp(0x22391F, 0x365A2B, 0x4E7934, 0x719B42, 0xA6C163), Rgb::hex(0x18261A),
                             ramp(0x332A22, 0x4E4234, 0x675848, 0x85745F, 0xA8977E), Rgb::hex(0x241C15), Foliage::leafy},
                            {ramp(0x3E2236, 0x642F38, 0x93462C, 0xC46D30, 0xEAA650), Rgb::hex(0x26141F),
                             ramp(0x211A20, 0x342A30, 0x4A3E42, 0x635656, 0x82746E), Rgb::hex(0x151014), Foliage::leafy}};
        t["birch"] = {{ramp(0x46652A, 0x66893A, 0x87AB46, 0xADC95E, 0xDCE79A), Rgb::hex(0x2C3F1C),
                       ramp(0xA9A291, 0xCFC8B8, 0xE6E0D2, 0xF4F0E6, 0xFFFFFF), Rgb::hex(0x2E2A27), Foliage::airy},
                      {ramp(0x7E5A12, 0xB08718, 0xD6AE2A, 0xEDCB4C, 0xF9E68E), Rgb::hex(0x44300C),
                       ramp(0x8E8690, 0xB4ACB2, 0xCEC6C8, 0xE2DCDA, 0xF6F2EE), Rgb::hex(0x231E22), Foliage::airy}};
        t["blossom"] = {{ramp(0x9E4C6E, 0xC8728F, 0xE397B0, 0xF4BFCF, 0xFFE6EE), Rgb::hex(0x7A3E55),
                         ramp(0x2E2226, 0x46343A, 0x5E474C, 0x7A5F62, 0x9A8080), Rgb::hex(0x1E1618), Foliage::blossom},
                        {ramp(0x4C2754, 0x703A7A, 0x935599, 0xB67DBA, 0xDCB2DA), Rgb::hex(0x2A1230),
                         ramp(0x1E1820, 0x30272F, 0x44383F, 0x5C4E52, 0x7A6C6C), Rgb::hex(0x120E12), Foliage::blossom}};
        t["ginkgo"] = {{ramp(0x9C7216, 0xC8971F, 0xE3B832, 0xF2D35A, 0xFCEB9E), Rgb::hex(0x5E420E), brownBark,
                        Rgb::hex(0x2E2016), Foliage::fan},
                       {ramp(0x963E12, 0xC85E1A, 0xE8812A, 0xF6A843, 0xFDD383), Rgb::hex(0x4E1E0A), duskBark,
                        Rgb::hex(0x1E1418), Foliage::fan}};
        t["ume"] = {{ramp(0x8E3050, 0xB8486C, 0xD66C8E, 0xECA0B6, 0xFCDCE6), Rgb::hex(0x5A1E34),
                     ramp(0x231A1C, 0x382A2C, 0x4E3C3C, 0x6A5450, 0x8C7268), Rgb::hex(0x161012), Foliage::plum},
                    {ramp(0x5E4E80, 0x8A7AAE, 0xB2A6D0, 0xD6CEEA, 0xF8F4FF), Rgb::hex(0x2E2446),
                     ramp(0x151216, 0x242026, 0x353036, 0x4A4448, 0x645C5E), Rgb::hex(0x0C0A0C), Foliage::plum}};
        t["momiji"] = {{ramp(0x6E1818, 0x9C2622, 0xC23C2A, 0xDE6238, 0xF29C5E), Rgb::hex(0x420E10), brownBark,
                        Rgb::hex(0x2E2016), Foliage::maple},
                       {ramp(0x400C1C, 0x661428, 0x8E2032, 0xB83A3A, 0xE06A4E), Rgb::hex(0x26060E), duskBark,
                        Rgb::hex(0x1E1418), Foliage::maple}};
        t["sugi"] = {{ramp(0x183328, 0x264A3A, 0x36624A, 0x4E7E5A, 0x82A870), Rgb::hex(0x0F2219),
                      ramp(0x4A2818, 0x6A3A22, 0x8A5230, 0xAA6E44, 0xC99468), Rgb::hex(0x2E160C), Foliage::needle},
                     {ramp(0x121E26, 0x1E3038, 0x2A4448, 0x3C5C58, 0x6A8A74), Rgb::hex(0x0A1218),
                      ramp(0x2E1C16, 0x44281E, 0x5C3A2A, 0x785038, 0x966E50), Rgb::hex(0x1A0E0A), Foliage::needle}};
        return t;
    }();
    return table;
}

const Look& lookFor(const std::string& species, bool halloween) {
    auto it = looks().find(species);
    if (it == looks().end()) throw std::invalid_argument("no look for species " + species);
    return halloween ? it->second.halloween : it->second.day;
}

Sprig sprig(Point base, Point tip, double width, Foliage shape, double tone) {
    Sprig s;
    s.base = base;
    s.tip = tip;
    s.width = width;
    s.shape = shape;
    s.tone = tone;
    return s;
}

// Picture rows grow downward, hence the minus sign: an angle of 0 with length 10 gives (0, -10),
// and a quarter turn gives (10, 0).
Point towards(double angle, double length) { return {std::sin(angle) * length, -std::cos(angle) * length}; }

// A gently bent limb from `base` at `angle` (0 is straight up, positive leans right).
Limb bentLimb(Point base, double angle, double length, double w0, double w1, double bend, double depth, Rng& rng) {
    Limb l;
    l.startWidth = w0;
    l.endWidth = w1;
    l.depth = depth;
    Point p = base;
    l.spine.push_back(p);
    double a = angle;
    for (int i = 0; i < 3; ++i) {
        // The bend adds up over three segments, turning the limb by three times `bend` plus some
        // jitter. An ancient oak's leader starting at -0.75 with a bend of 0.09 ends near -0.48,
        // curving back toward upright.
        a += bend + rng.range(-0.12, 0.12);
        p = p + towards(a, length / 3);
        // The spine ends up with four points; halloweenTouches reads the third one as the place
        // for a side shoot.
        l.spine.push_back(p);
    }
    return l;
}

// The species branches fill this by position, so the order of the fields matters.
struct BranchStyle {
    double spread = 0.6;       // angle between children
    double lengthDecay = 0.72;
    double widthDecay = 0.62;
    double upward = 0.15;      // pull of each generation toward vertical
    double zigzag = 0.0;       // angular kinks (plum)
    int children = 2;
};

// Grows branches recursively and collects their tips, where leaves will gather.
void grow(std::vector<Limb>& limbs, std::vector<Point>& tips, Point base, double angle, double length, double width,
          int levels, const BranchStyle& style, double depth, Rng& rng) {
    Limb l;
    l.startWidth = width;
    l.endWidth = width * style.widthDecay;
    l.depth = depth;
    Point p = base;
    l.spine.push_back(p);
    double a = angle;
    int segments = style.zigzag > 0 ? 3 : 2;
    for (int i = 0; i < segments; ++i) {
        // The kink is added to the limb's own angle on each segment instead of piling up, so a
        // zigzag limb swings around its heading: right, left, right for a positive zigzag.
        double kink = style.zigzag > 0 ? (i % 2 == 0 ? 1 : -1) * style.zigzag * rng.range(0.6, 1.2) : rng.range(-0.1, 0.1);
        p = p + towards(a + kink, length / segments);
        l.spine.push_back(p);
    }
    limbs.push_back(l);
    // Only the last generation reports a tip. A call with one level left makes one limb, then two
    // or three children with style.children = 2, and leaves gather at those children alone.
    if (levels <= 0) {
        tips.push_back(p);
        return;
    }
    // Each generation leans less: with `upward` at 0.25, a parent at angle 1.0 has children spread
    // around 0.75.
    double next = angle * (1 - style.upward);
    int n = style.children + (rng.chance(0.3) ? 1 : 0);
    for (int k = 0; k < n; ++k) {
        // Children are spaced evenly from -spread to +spread. With a spread of 0.7, two stand at
        // -0.7 and 0.7, and three at -0.7, 0 and 0.7, before jitter.
        double offset = n == 1 ? 0 : (static_cast<double>(k) / (n - 1) - 0.5) * 2 * style.spread;
        // A child starts as wide as its parent ends, so joints show no step.
        grow(limbs, tips, p, next + offset + rng.range(-0.15, 0.15), length * style.lengthDecay * rng.range(0.85, 1.1),
             l.endWidth, levels - 1, style, depth, rng);
    }
}

// Clumps packed into an elliptic crown (sunflower spiral); lower clumps stand nearer the viewer.
void packCrown(std::vector<Clump>& clumps, Point c, double rx, double ry, int count, double rMin, double rMax, Rng& rng,
               double squash = 0.9) {
    const double golden = 2.399963229728653;
    for (int i = 0; i < count; ++i) {
        // The square root spreads clumps evenly over the area instead of crowding the middle. Of
        // 15 clumps the first lies at 0.18 of the radius and the last at 0.98.
        double t = std::sqrt((i + 0.5) / count);
        double a = i * golden + rng.range(-0.25, 0.25);
        // Clumps shrink toward the rim, from 1.08 times the drawn radius in the middle to 0.88 at
        // the edge.
        double r = rng.range(rMin, rMax) * (1.08 - 0.2 * t);
        // Centres are pulled in by three quarters of a clump's radius, so a rim clump pokes about
        // a quarter of it past the ellipse and gives a bumpy outline. The lower limit of 0 stops
        // clumps larger than the crown from flipping to the other side.
        double px = c.x + std::cos(a) * t * std::max(rx - r * 0.75, 0.0);
        double py = c.y + std::sin(a) * t * std::max(ry - r * 0.7, 0.0);
        // Depth runs from 0.3 at the crown's top to 0.8 at its bottom, with up to 0.18 more toward
        // the middle. Higher values are nearer the viewer.
        double depth = std::clamp(0.3 + 0.5 * (py - (c.y - ry)) / (2 * ry) + 0.18 * (1 - t) + rng.range(-0.1, 0.1), 0.05, 0.98);
        clumps.push_back({{px, py}, r, r * squash, depth});
    }
}

void clumpsAtTips(std::vector<Clump>& clumps, const std::vector<Point>& tips, double rMin, double rMax, Rng& rng,
                  double squash, double depthBase) {
    for (Point t : tips) {
        double r = rng.range(rMin, rMax);
        // The jitter mixes tip clumps between those of the crown: a base of 0.55 lands anywhere
        // from 0.3 to 0.85.
        clumps.push_back({t, r, r * squash, std::clamp(depthBase + rng.range(-0.25, 0.3), 0.05, 0.98)});
    }
}

void roots(std::vector<Limb>& limbs, double cx, double foot, double trunkWidth, int perSide, Rng& rng) {
    for (int side : {-1, 1})
        for (int k = 0; k < perSide; ++k) {
            // Outer roots start farther from the middle, reach farther and are thinner. For a
            // trunk 50 wide, the first root leaves 9 pixels beside the centre and 21 above the
            // foot, then runs 27 to 43 pixels outward.
            double reach = trunkWidth * rng.range(0.55, 0.85) * (1 + 0.35 * k);
            double start = trunkWidth * (0.18 + 0.1 * k);
            Limb l;
            l.startWidth = trunkWidth * rng.range(0.3, 0.42) / (1 + 0.4 * k);
            l.endWidth = 2.0;
            l.spine = {{cx + side * start, foot - trunkWidth * 0.42},
                       {cx + side * (start + reach * 0.5), foot - trunkWidth * 0.12},
                       {cx + side * (start + reach), foot - 1.5}};
            limbs.push_back(l);
        }
}

// Fills in the size, foot line and colours that all stages share, leaving the limbs, clumps and
// sprigs to the caller. The species lookup comes first, so an unknown name throws before any shape
// is built.
TreeDesign base(const std::string& species, GrowthStage stage, bool halloween) {
    const Look& look = lookFor(species, halloween);
    TreeDesign d;
    d.width = pictureWidth;
    d.height = treePictureHeight(species, stage);
    d.footY = d.height - footMargin;
    d.leaves = look.leaves;
    d.outline = look.outline;
    d.bark = look.bark;
    d.barkMark = look.barkMark;
    d.foliage = look.foliage;
    d.grass = halloween ? ramp(0x5A4420, 0x7E6230, 0xA08040, 0xC0A058, 0xDCC27A)
                        : ramp(0x3E5A28, 0x55763A, 0x6C8E44, 0x88A852, 0xB0C870);
    d.soil = ramp(0x3A2818, 0x5A4028, 0x76563A, 0x96744E, 0xB89670);
    d.glow = Rgb::hex(0xF2A24A);
    return d;
}

void halloweenTouches(TreeDesign& d, Rng& rng, bool mature) {
    d.density *= 0.82;
    d.baseFill *= 0.9;
    d.fallingLeaves = mature ? 9 : 4;
    if (!mature || d.clumps.empty()) return;
    // Bare twigs reach out of the crown: the first leaves have fallen.
    double minY = 1e9;
    for (const Clump& c : d.clumps) minY = std::min(minY, c.centre.y - c.ry);
    for (int i = 0; i < 7; ++i) {
        const Clump& c = d.clumps[static_cast<size_t>(rng.below(static_cast<int>(d.clumps.size())))];
        // Twigs lean toward the side of the picture their clump is on, so they point outward.
        double side = c.centre.x < d.width / 2.0 ? -1 : 1;
        double a = side * rng.range(0.3, 1.1);
        // The twig starts halfway out in its clump and is 0.7 to 1.1 radii long, so it ends past
        // the clump's edge.
        Point start = c.centre + towards(a, c.rx * 0.5);
        Limb twig = bentLimb(start, a, c.rx * rng.range(0.7, 1.1), 4.2, 1.2, side * 0.1, 1.0, rng);
        d.twigs.push_back(twig);
        // A short side shoot leaves two thirds of the way along the twig and turns farther
        // outward.
        Point mid = twig.spine[2];
        d.twigs.push_back(bentLimb(mid, a + side * 0.6, c.rx * 0.35, 2.2, 0.8, 0, 1.0, rng));
    }
}

// Nothing in a sprout is random, so its shape depends on the species and season but not on the
// seed.
TreeDesign sprout(const std::string& species, bool halloween, Rng& rng) {
    TreeDesign d = base(species, GrowthStage::sprout, halloween);
    double cx = d.width / 2.0, foot = d.footY;
    d.soilMound = true;
    d.outlineAlpha = 0.5;
    // The stem is green like a young shoot, except for three species that start out woody. The
    // bark mark is set afterwards so that it follows whichever ramp was chosen.
    d.bark = ramp(0x3C5A24, 0x557A30, 0x6E963C, 0x8EB250, 0xB8D27A);
    if (species == "blossom" || species == "ume" || species == "momiji") d.bark = ramp(0x4A3024, 0x6A4434, 0x865A44, 0xA47658, 0xC49A7C);
    d.barkMark = d.bark.shadow;
    // With a picture 384 high the foot is at row 362 and the stem ends at row 212, leaving the
    // upper half for leaves.
    double stemTop = foot - 150;
    d.limbs.push_back({{{cx, foot - 10}, {cx - 4, foot - 75}, {cx + 2, stemTop}}, 11, 6, 0});
    Foliage f = d.foliage;
    // Fan, maple and needle leaves are recognisable even on a sprout and stay; every other kind
    // becomes a plain leaf.
    Foliage leafShape = (f == Foliage::fan || f == Foliage::maple || f == Foliage::needle) ? f : Foliage::leafy;
    Ramp sproutLeaves = d.leaves;
    if (species == "blossom" || species == "ume")  // blossom trees sprout green leaves under their first bud
        sproutLeaves = halloween ? ramp(0x5A3A1A, 0x7E5A24, 0xA07A30, 0xC09A44, 0xE0C070)
                                 : ramp(0x3E6A2A, 0x55863A, 0x6EA046, 0x8CBA5A, 0xBCD888);
    d.leaves = sproutLeaves;
    if (leafShape == Foliage::needle) {
        d.sprigs.push_back(sprig({cx, stemTop + 10}, {cx - 60, stemTop - 48}, 32, Foliage::needle, 0.55));
        d.sprigs.push_back(sprig({cx, stemTop + 10}, {cx + 62, stemTop - 44}, 32, Foliage::needle, 0.75));
        d.sprigs.push_back(sprig({cx, stemTop + 2}, {cx + 2, stemTop - 80}, 30, Foliage::needle, 0.85));
    } else {
        double size = leafShape == Foliage::leafy ? 1.3 : 1.1;
        d.sprigs.push_back(sprig({cx, stemTop}, {cx - 74 * size, stemTop - 30 * size}, 40 * size, leafShape, 0.5));
        d.sprigs.push_back(sprig({cx, stemTop}, {cx + 72 * size, stemTop - 40 * size}, 40 * size, leafShape, 0.78));
        d.sprigs.push_back(sprig({cx - 1, stemTop + 34}, {cx - 44 * size, stemTop + 20}, 26 * size, leafShape, 0.4));
        d.sprigs.push_back(sprig({cx, stemTop}, {cx + 4, stemTop - 52 * size}, 28 * size, leafShape, 0.9));
    }
    if (species == "blossom" || species == "ume") {
        // A first bud at the top of the stem, in the colour the tree will bloom in.
        Sprig bud = sprig({cx + 2, stemTop - 4}, {cx + 7, stemTop - 44}, 28, Foliage::blossom, 0.7);
        // The design's leaf colours may already be the sprout's green, so the bloom colours are
        // looked up again and stored on the bud itself.
        bud.colors = lookFor(species, halloween).leaves;
        d.sprigs.push_back(bud);
    }
    (void)rng;
    return d;
}

} // namespace

const std::vector<std::string>& treeSpeciesIDs() {
    static const std::vector<std::string> ids = {"oak", "birch", "blossom", "ginkgo", "ume", "momiji", "sugi", "ancient-oak"};
    return ids;
}

const char* stageName(GrowthStage stage) {
    switch (stage) {
    case GrowthStage::sprout: return "sprout";
    case GrowthStage::sapling: return "sapling";
    case GrowthStage::mature: return "mature";
    }
    // Reached only for a value outside the enum, which is then treated as mature.
    return "mature";
}

// Only the height varies; the width is 512 for all. A mature sugi rises 672 pixels above its foot,
// so its 720 rows leave 26 above the tip.
int treePictureHeight(const std::string& species, GrowthStage stage) {
    if (stage == GrowthStage::sprout) return 384;
    if (stage == GrowthStage::sapling) return 512;
    if (species == "sugi") return 720;
    if (species == "birch" || species == "ginkgo") return 640;
    return 576;
}

TreeDesign treeDesign(const std::string& species, GrowthStage stage, bool halloween, uint64_t seed) {
    // This single generator serves every step below, so reordering calls such as roots and grow
    // changes the tree even when their arguments stay the same.
    Rng rng(seed);
    if (stage == GrowthStage::sprout) {
        TreeDesign d = sprout(species, halloween, rng);
        // Sprouts skip halloweenTouches, so their falling leaves are set here.
        if (halloween) d.fallingLeaves = 2;
        return d;
    }
    TreeDesign d = base(species, stage, halloween);
    const bool mature = stage == GrowthStage::mature;
    // Lengths multiplied by k are written at mature size: 100 becomes 56 on a sapling. Values
    // without it are the same at both stages or are chosen per stage.
    const double k = mature ? 1.0 : 0.56;  // saplings are young trees at about half the size
    const double cx = d.width / 2.0, foot = d.footY;
    d.grassBlades = mature ? 12 : 8;
    d.dabSize = mature ? 10.5 : 8;

    if (species == "oak" || species == "ancient-oak") {
        bool ancient = species == "ancient-oak";
        double trunkW = (ancient ? 84 : 50) * k;
        // The crown hangs from this line. Its centre sits 0.42 of its height radius above, so an
        // oak's crown reaches about 110 pixels below the line and covers the branch bases at 60.
        double crownY = foot - (ancient ? 270 : 285) * k;
        Limb trunk = {{{cx, foot}, {cx - 6 * k, foot - 80 * k}, {cx + 5 * k, foot - 160 * k}, {cx - 2, crownY + 30 * k}},
                      trunkW, trunkW * (ancient ? 0.7 : 0.55), 0};
        d.limbs.push_back(trunk);
        if (ancient) {
            // Old oaks fork low into heavy leaders.
            for (double a : {-0.75, 0.6})
                d.limbs.push_back(bentLimb({cx, crownY + 70 * k}, a, 150 * k, trunkW * 0.48, trunkW * 0.2, -a * 0.12, 0.0, rng));
            d.knot = Point{cx + trunkW * 0.12, foot - 120 * k};
        }
        roots(d.limbs, cx, foot, trunkW, ancient ? 2 : 1, rng);
        BranchStyle style{0.7, 0.7, 0.6, 0.1, 0, 2};
        std::vector<Point> tips;
        double branchY = crownY + 60 * k;
        // The two outer branches get a depth of 0.55 and come forward among the leaves, while the
        // inner two stay at the back with the trunk.
        for (double a : {-1.0, -0.4, 0.35, 0.95})
            grow(d.limbs, tips, {cx + a * 8 * k, branchY}, a, (ancient ? 120 : 105) * k, trunkW * 0.36, mature ? 1 : 0,
                 style, std::abs(a) > 0.6 ? 0.55 : 0.0, rng);
        double rx = (ancient ? 240 : 222) * k, ry = (ancient ? 178 : 190) * k;
        Point centre{cx, crownY - ry * 0.42};
        packCrown(d.clumps, centre, rx, ry, mature ? (ancient ? 17 : 15) : 8, 66 * k, 96 * k, rng);
        clumpsAtTips(d.clumps, tips, 44 * k, 62 * k, rng, 0.88, 0.55);
        d.mossyBark = ancient;
        d.moss = Rgb::hex(0x6E8A3A);
        if (ancient) d.dabSize *= 1.05;
    } else if (species == "birch") {
        double trunkW = 26 * k;
        double top = foot - 520 * k;
        d.birchBark = true;
        d.limbs.push_back({{{cx + 4, foot}, {cx - 4 * k, foot - 180 * k}, {cx + 6 * k, foot - 360 * k}, {cx, top}}, trunkW, 7 * k, 0});
        if (mature)  // a thinner second stem, as birches like to grow
            d.limbs.push_back({{{cx + 8, foot - 2}, {cx + 30, foot - 150}, {cx + 46, foot - 300}, {cx + 52, foot - 420}}, 15, 5, 0});
        d.limbs.push_back({{{cx - 10, foot - 2}, {cx - 24, foot - 1.5}}, 10 * k, 3, 0});
        BranchStyle style{0.55, 0.75, 0.6, 0.25, 0, 2};
        std::vector<Point> tips;
        // Branches alternate left and right, 42 pixels apart, from 230 up to 482 on a mature
        // birch, which is below the stem's end at 520.
        for (int i = 0; i < (mature ? 7 : 4); ++i) {
            double y = foot - (230 + 42 * i) * k;
            double side = i % 2 == 0 ? -1 : 1;
            grow(d.limbs, tips, {cx + side * 3, y}, side * rng.range(0.7, 1.1), 80 * k, 8 * k, mature ? 1 : 0, style, 0.5, rng);
        }
        Point centre{cx + 6 * k, foot - 400 * k};
        packCrown(d.clumps, centre, 150 * k, 215 * k, mature ? 20 : 8, 40 * k, 58 * k, rng, 0.85);
        clumpsAtTips(d.clumps, tips, 30 * k, 42 * k, rng, 0.8, 0.5);
        d.density = 0.85;
        d.baseFill = 0.7;
        d.dabSize *= 0.85;
    } else if (species == "blossom") {
        // A short trunk that splits low into spreading leaders under a broad, airy dome.
        double trunkW = 46 * k;
        double split = foot - 150 * k;
        d.limbs.push_back({{{cx, foot}, {cx + 4 * k, foot - 70 * k}, {cx - 2 * k, split}}, trunkW, trunkW * 0.78, 0});
        roots(d.limbs, cx, foot, trunkW, 1, rng);
        BranchStyle style{0.7, 0.7, 0.62, 0.05, 0.12, 2};
        std::vector<Point> tips;
        for (double a : {-0.95, -0.3, 0.35, 1.0}) {
            // The leader bends against its own lean and rises to about 0.64 of its first angle;
            // the branches grown from its end then open out again at 1.1 times that first angle.
            Limb leader = bentLimb({cx, split + 8 * k}, a, 120 * k, trunkW * 0.5, trunkW * 0.28, -a * 0.12, 0.0, rng);
            d.limbs.push_back(leader);
            grow(d.limbs, tips, leader.spine.back(), a * 1.1, 70 * k, trunkW * 0.28, mature ? 1 : 0, style,
                 std::abs(a) > 0.8 ? 0.5 : 0.0, rng);
        }
        double rx = 238 * k, ry = 152 * k;
        // The dome's ellipse ends about 26 pixels above the split at mature size, which keeps the
        // spreading leaders in sight.
        packCrown(d.clumps, {cx, split - 178 * k}, rx, ry, mature ? 12 : 6, 58 * k, 82 * k, rng, 0.8);
        clumpsAtTips(d.clumps, tips, 44 * k, 60 * k, rng, 0.78, 0.6);
        d.fallingLeaves = mature ? 7 : 2;
        d.baseFill = 0.92;
    } else if (species == "ginkgo") {
        double trunkW = 32 * k;
        double top = foot - 470 * k;
        d.limbs.push_back({{{cx, foot}, {cx - 3 * k, foot - 160 * k}, {cx + 4 * k, foot - 320 * k}, {cx, top}}, trunkW, 9 * k, 0});
        roots(d.limbs, cx, foot, trunkW, 1, rng);
        BranchStyle style{0.4, 0.7, 0.6, 0.3, 0, 2};
        std::vector<Point> tips;
        // Higher branches are shorter, from 120 down to 75 on a mature tree, to suit a crown that
        // is taller than it is wide.
        for (int i = 0; i < (mature ? 6 : 3); ++i) {
            double y = foot - (200 + 50 * i) * k;
            double side = i % 2 == 0 ? -1 : 1;
            grow(d.limbs, tips, {cx, y}, side * rng.range(0.55, 0.85), (120 - 9 * i) * k, 10 * k, mature ? 1 : 0, style,
                 0.5, rng);
        }
        packCrown(d.clumps, {cx, foot - 370 * k}, 168 * k, 232 * k, mature ? 20 : 8, 46 * k, 66 * k, rng, 0.92);
        clumpsAtTips(d.clumps, tips, 36 * k, 50 * k, rng, 0.9, 0.5);
        d.dabSize *= 0.95;
    } else if (species == "ume") {
        double trunkW = 40 * k;
        Limb trunk = {{{cx, foot}, {cx - 16 * k, foot - 70 * k}, {cx + 10 * k, foot - 140 * k}, {cx - 22 * k, foot - 215 * k}},
                      trunkW, trunkW * 0.55, 0};
        d.limbs.push_back(trunk);
        roots(d.limbs, cx, foot, trunkW, 1, rng);
        BranchStyle style{0.8, 0.72, 0.6, 0.0, 0.35, 2};
        std::vector<Point> tips;
        Point top = trunk.spine.back();
        for (double a : {-1.2, -0.5, 0.2, 0.9})
            grow(d.limbs, tips, top, a, 110 * k, trunkW * 0.42, mature ? 2 : 1, style, 0.6, rng);
        // Blossoms gather along the branches and at their tips, leaving the branches visible.
        std::vector<Point> spots = tips;
        // The width test skips the four main branches. With a trunk of 40 they start at 16.8,
        // above the limit of 16, while their children start at about 10 and get blossoms at their
        // first bend. The depth test leaves out the trunk.
        for (const Limb& l : d.limbs)
            if (l.depth > 0 && l.startWidth < trunkW * 0.4) spots.push_back(l.spine[1]);
        clumpsAtTips(d.clumps, spots, 26 * k, 40 * k, rng, 0.85, 0.65);
        d.baseFill = 0.55;
        d.density = 0.95;
        d.dabSize *= 0.9;
        d.fallingLeaves = mature ? 5 : 1;
    } else if (species == "momiji") {
        double trunkW = 30 * k;
        Limb trunk = {{{cx, foot}, {cx + 12 * k, foot - 80 * k}, {cx - 6 * k, foot - 170 * k}, {cx + 2 * k, foot - 250 * k}},
                      trunkW, 11 * k, 0};
        d.limbs.push_back(trunk);
        roots(d.limbs, cx, foot, trunkW, 1, rng);
        // Layered tiers spreading like parasols, widest near the bottom; each tier sits a little in
        // front of the one above it, so the shaded undersides show between them.
        int tiers = mature ? 3 : 2;
        double tierGap = mature ? 92 : 70;
        double lowest = foot - (mature ? 225 : 200) * (mature ? 1 : 1.0);
        for (int t = 0; t < tiers; ++t) {
            double y = lowest - tierGap * t;
            // Mature tiers narrow upward with half widths of 218, 174 and 130, and hold 6, 5 and 4
            // clumps.
            double half = (mature ? 218 - 44 * t : 128 - 30 * t);
            for (int side : {-1, 1})
                d.limbs.push_back(bentLimb({cx + 2, y + 46}, side * rng.range(1.0, 1.3), half * 0.7, 12 * k, 4 * k,
                                           side * -0.1, 0.0, rng));
            int n = mature ? 6 - t : 3;
            for (int i = 0; i < n; ++i) {
                // Runs from -1 at the left end of the tier to 1 at the right. Toward both ends
                // clumps shrink to three quarters and sink with the square of u, which gives the
                // parasol its curve.
                double u = n == 1 ? 0 : (static_cast<double>(i) / (n - 1) - 0.5) * 2;
                double r = (mature ? rng.range(62, 78) : rng.range(44, 54)) * (1 - 0.25 * std::abs(u));
                double x = cx + u * (half - r * 0.75) + rng.range(-10, 10);
                double droop = u * u * r * 0.32;
                d.clumps.push_back({{x, y + droop + rng.range(-6, 6)}, r, r * 0.62,
                                    std::clamp(0.3 + 0.2 * (tiers - 1 - t) + 0.1 * (1 - std::abs(u)) + rng.range(-0.05, 0.05), 0.05, 0.95)});
                // The lobe always falls behind the clump it rides on: clumps this near the middle
                // have at least 0.29 where the lobe has 0.28, with the same amount added for the
                // tier.
                if (mature && std::abs(u) < 0.6 && rng.chance(0.7))  // a smaller lobe riding on top of the tier
                    d.clumps.push_back({{x + rng.range(-20, 20), y - r * 0.45}, r * 0.62, r * 0.42,
                                        std::clamp(0.28 + 0.2 * (tiers - 1 - t), 0.05, 0.95)});
            }
        }
        // A cap closes the top, 471 pixels above the foot, at a depth of 0.1 behind the tiers.
        if (mature) d.clumps.push_back({{cx + 6, lowest - tierGap * tiers + 30}, 60, 38, 0.1});
    } else if (species == "sugi") {
        double trunkW = 30 * k;
        double top = foot - (mature ? 672 : 430);
        d.limbs.push_back({{{cx, foot}, {cx + 2, (foot + top) / 2}, {cx, top + 30}}, trunkW, 6 * k, 0});
        roots(d.limbs, cx, foot, trunkW, 1, rng);
        // A tall, dense cone of drooping tiers; lower tiers hang in front of the ones above.
        double bottom = foot - (mature ? 84 : 64);
        double maxHalf = mature ? 168 : 104;
        // Half the cone's width at height fraction f, slightly bulged in the middle. On a mature
        // tree it is 178 at the bottom, about 114 halfway and 10 at the tip, so it never closes to
        // nothing.
        auto halfAt = [&](double f) { return maxHalf * std::pow(1 - f, 0.85) * (1 + 0.12 * std::sin(f * M_PI)) + 10; };
        std::vector<Point> outlineLeft, outlineRight;
        for (int i = 0; i <= 12; ++i) {
            double f = i / 12.0;
            double y = bottom - (bottom - top) * f;
            outlineRight.push_back({cx + halfAt(f) * 0.86, y - 6});
            outlineLeft.push_back({cx - halfAt(f) * 0.86, y - 6});
        }
        d.backdrop = outlineRight;
        // The left side is appended in reverse, so the points run up the right and down the left
        // as one ring. In the original order the outline would cross itself.
        d.backdrop.insert(d.backdrop.end(), outlineLeft.rbegin(), outlineLeft.rend());
        int tiers = mature ? 11 : 7;
        // Tiers are added from the top down, and f stays below 1, reaching 10/11 at most. Depth
        // falls from about 0.85 at the bottom to 0.3 at the top, which puts the lower tiers in
        // front.
        for (int t = tiers - 1; t >= 0; --t) {
            double f = static_cast<double>(t) / tiers;
            double y = bottom - (bottom - top - 30) * f;
            double half = halfAt(f);
            double r = (mature ? 40 : 30) * (1 - 0.45 * f);
            // Clumps stand about 1.25 radii apart, so they overlap. A mature tree has 7 in the
            // lowest tier and 2 in the highest, and the minimum of 1 keeps a narrow tier from
            // being empty.
            int n = std::max(1, static_cast<int>(std::round(2 * half / (r * 1.25))));
            for (int i = 0; i < n; ++i) {
                double u = n == 1 ? 0 : (static_cast<double>(i) / (n - 1) - 0.5) * 2;
                double x = cx + u * (half - r * 0.7) + rng.range(-4, 4);
                double droop = std::abs(u) * r * 0.35;
                double rr = r * rng.range(0.9, 1.12);
                d.clumps.push_back({{x, y + droop + rng.range(-3, 3)}, rr, rr * 0.74,
                                    std::clamp(0.25 + 0.6 * (1 - f) + 0.1 * (1 - std::abs(u)) + rng.range(-0.04, 0.04), 0.05, 0.99)});
            }
        }
        d.dabSize *= 0.8;
        d.density = 1.25;
    } else {
        // Reached by a species that has a look but no branch above; one without a look has already
        // thrown in base.
        throw std::invalid_argument("no design for species " + species);
    }

    // Multiplies what the species' branch left: a sugi sapling's dabs go from 8 to 6.4 and then to
    // about 6.1.
    if (!mature) d.dabSize *= 0.95;
    if (halloween) {
        halloweenTouches(d, rng, mature);
        // Only these two species get lights, and only in the Halloween version; an ancient oak
        // needs to be mature as well.
        if (species == "sugi") d.glowLights = mature ? 10 : 5;
        if (species == "ancient-oak") d.glowLights = mature ? 4 : 0;
    }
    return d;
}

} // namespace orvane::art
