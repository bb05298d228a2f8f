/*
 * Lets a test build the real landscape and look at it from two sides: which separate layers the
 * scene asked for, and which nodes it left behind. The recording scene overrides the hooks that a
 * landscape build calls, noting the call and, for some, its arguments, in public fields. The free
 * functions then read the node tree, finding children by name, turning a subtree into text or
 * checking its numbers. The fields gather over successive updates, so a test that wants the calls
 * of one update clears `calls` before it.
 */
#pragma once

// What the landscape tests share: a forest scene that records the calls of the layers drawn by
// other parts of the scene (paths, pond props, surface details, the Halloween sky and props, the
// placement map) and draws no world objects, and a description of a node tree for comparing two
// builds.

#include "WallpaperTestSupport.h"

#include "platform/scene/CropNode.h"
#include "platform/scene/ShapeNode.h"

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace orvane::testing {

// Only the layers overridden here are replaced; sky, tiles, shadows and the rest still come from
// the base class. An overridden layer adds no nodes, with the Halloween props as the one
// exception.
class RecordingScene : public ForestWallpaperScene {
public:
    using ForestWallpaperScene::ForestWallpaperScene;
    // The scene keeps to the given run loop, so pass one that outlives it. The default size is the
    // one the expected positions in the landscape tests are worked out from.
    static std::shared_ptr<RecordingScene> make(platform::RunLoop& loop, scene::Size size = {1440, 900}) {
        return std::make_shared<RecordingScene>(size, loop);
    }

    // Sets the Halloween art on or off, as a landscape build does.
    void useHalloweenProps(bool on) {
        // The key's other fields keep their defaults, so only the Halloween flag is chosen here.
        LandscapeKey key;
        key.halloweenDecorationsEnabled = on;
        beginLandscape(key);
    }

    // The features are copied, so a test can compare them after the update has ended.
    void addSurfaceFeatures(const std::vector<ForestSurfaceFeature>& features,
                            const ForestWallpaperRendererMetrics&) override {
        calls.push_back("surface-features");
        surfaceFeatures = features;
    }
    void addPathArt(const std::string& assetPath, const ForestWallpaperRendererMetrics&,
                    const WallpaperBackgroundPalette&) override {
        calls.push_back("path-art");
        pathArt = assetPath;
    }
    void addModularPath(const ForestTerrainBlueprint&, const ForestThemeTile&, const ForestWallpaperRendererMetrics&,
                        std::int64_t, std::int64_t, double, double) override {
        calls.push_back("modular-path");
    }
    void addPondDecorations(const ForestTerrainBlueprint&, const ForestWallpaperRendererMetrics&, std::int64_t,
                            std::int64_t, const WallpaperBackgroundPalette&) override {
        calls.push_back("pond-decorations");
    }
    void addSurfaceDetails(const std::vector<ForestThemeSpriteLayer>& layers,
                           const ForestWallpaperRendererMetrics&) override {
        calls.push_back("surface-details");
        surfaceDetails = layers;
    }
    // The landscape alone: nothing stands on it.
    std::optional<std::string> renderWorldObjects(const WallpaperRenderState&, const Landscape&,
                                                  const WallpaperBackgroundPalette&) override {
        // Returns no value and adds no nodes, which keeps the scene's children equal to the
        // landscape's own nodes.
        return std::nullopt;
    }
    void addHalloweenMist() override { calls.push_back("halloween-mist"); }
    void addHalloweenMoon(scene::Point center) override {
        calls.push_back("halloween-moon");
        moonCenter = center;
    }
    void addHalloweenProps(const WallpaperRenderState&, const ForestWallpaperRendererMetrics&,
                           const WallpaperCanvasLayout&) override {
        calls.push_back("halloween-props");
        // A real child, so tests can check that the props come last and are included in the
        // landscape's node count.
        addChild(scene::Node::make("halloween-prop"));
    }
    // Keeps a copy of the map, so it can be compared with the scene's cached map after the build.
    void addPlacementMapOverlay(const ForestPlacementMap& map, const ForestWallpaperRendererMetrics&) override {
        calls.push_back("placement-map");
        overlaidMap = map;
    }

    // In the order of the calls, across updates; nothing in this class empties it.
    std::vector<std::string> calls;
    std::vector<ForestSurfaceFeature> surfaceFeatures;
    std::string pathArt;
    std::vector<ForestThemeSpriteLayer> surfaceDetails;
    // Stays empty until a moon is asked for, which tells "no moon" apart from a moon at the
    // origin.
    std::optional<scene::Point> moonCenter;
    std::optional<ForestPlacementMap> overlaidMap;
};

// Goes through the direct children in the order they were added, which need not be their depth
// order.
inline std::vector<std::string> namesOf(const scene::Node& parent) {
    std::vector<std::string> names;
    for (const auto& child : parent.children()) names.push_back(child->name());
    return names;
}

inline std::vector<scene::NodePtr> named(const scene::Node& parent, const std::string& name) {
    std::vector<scene::NodePtr> found;
    for (const auto& child : parent.children())
        if (child->name() == name) found.push_back(child);
    return found;
}

template <class Node>
std::shared_ptr<Node> first(const scene::Node& parent, const std::string& name) {
    // Only the first match is tried: if it is of another node type the result is null, even when a
    // later child of the same name would fit.
    auto found = named(parent, name);
    return found.empty() ? nullptr : std::dynamic_pointer_cast<Node>(found.front());
}

// What a node and its subtree draw, as text: equal texts draw the same.
inline void describe(const scene::Node& node, std::ostringstream& out) {
    // The kind is written as its number. Hidden nodes are still described, with a mark, so a
    // difference in visibility shows up.
    out << int(node.kind()) << " " << node.name() << " z" << node.zPosition() << " @" << node.position().x << ","
        << node.position().y << " a" << node.alpha() << (node.isHidden() ? " hidden" : "");
    if (auto* sprite = dynamic_cast<const scene::SpriteNode*>(&node)) {
        auto c = sprite->color();
        // The pixels shown, not the texture object: a cut of the same image is made afresh each time.
        if (const auto& t = sprite->texture())
            out << " tex" << t->cairoSurface() << "[" << t->pixelRect().minX() << "," << t->pixelRect().minY() << ","
                << t->pixelRect().width() << "," << t->pixelRect().height() << "]";
        out << " " << sprite->size().width << "x" << sprite->size().height
            << " anchor" << sprite->anchorPoint().x << "," << sprite->anchorPoint().y << " tint" << c.red << ","
            << c.green << "," << c.blue << "/" << sprite->colorBlendFactor() << " blend" << int(sprite->blendMode());
        if (auto& w = sprite->warp())
            out << " warp" << w->lowerLeft.x << "," << w->lowerLeft.y << "," << w->lowerRight.x << ","
                << w->lowerRight.y << "," << w->upperLeft.x << "," << w->upperLeft.y;
    }
    // The path is written as its points alone, in order, after the fill and line width.
    if (auto* shape = dynamic_cast<const scene::ShapeNode*>(&node)) {
        auto f = shape->fillColor();
        out << " fill" << f.red << "," << f.green << "," << f.blue << "," << f.alpha << " line" << shape->lineWidth();
        for (const auto& e : shape->path().elements())
            for (const auto& p : e.points) out << " " << p.x << "," << p.y;
    }
    // A mask is not among the children, so it is described separately, in braces within the line
    // of its crop node.
    if (auto* crop = dynamic_cast<const scene::CropNode*>(&node); crop && crop->maskNode()) {
        out << " mask{";
        describe(*crop->maskNode(), out);
        out << "}";
    }
    for (const auto& [key, value] : node.userData()) {
        out << " " << key << "=";
        if (auto text = value.string()) out << *text;
        else if (auto number = value.number()) out << *number;
        else if (auto flag = value.boolean()) out << *flag;
    }
    out << "\n";
    // Children follow their parent depth first and in child order, so two trees with the same
    // nodes in another order give different texts.
    for (const auto& child : node.children()) describe(*child, out);
}

inline std::string describe(const scene::Node& node) {
    std::ostringstream out;
    // 17 significant digits are enough to tell any two different doubles apart, so a tiny shift in
    // a position is not rounded away.
    out.precision(17);
    describe(node, out);
    return out.str();
}

// The first line where two descriptions differ, or nothing when they are equal.
inline std::string firstDifference(const std::string& a, const std::string& b) {
    std::istringstream left(a), right(b);
    std::string l, r;
    for (int line = 1;; ++line) {
        // Both sides are read in every round, before any test, so the two texts stay on the same
        // line number.
        bool moreLeft = bool(std::getline(left, l)), moreRight = bool(std::getline(right, r));
        if (!moreLeft && !moreRight) return {};
        // A text that ends early counts as a difference, and the message shows "(end)" on its
        // side.
        if (!moreLeft || !moreRight || l != r)
            return "line " + std::to_string(line) + ":\n  " + (moreLeft ? l : "(end)") + "\n  " + (moreRight ? r : "(end)");
    }
}

// Every number a node tree hands to the renderer is finite.
inline bool allFinite(const scene::Node& node) {
    auto finite = [](scene::Point p) { return std::isfinite(p.x) && std::isfinite(p.y); };
    if (!finite(node.position()) || !std::isfinite(node.zPosition()) || !std::isfinite(node.alpha())) return false;
    if (auto* sprite = dynamic_cast<const scene::SpriteNode*>(&node)) {
        if (!std::isfinite(sprite->size().width) || !std::isfinite(sprite->size().height)) return false;
        // The warp is optional; its three corners are checked only when there is one.
        if (auto& w = sprite->warp(); w && !(finite(w->lowerLeft) && finite(w->lowerRight) && finite(w->upperLeft)))
            return false;
    }
    if (auto* shape = dynamic_cast<const scene::ShapeNode*>(&node)) {
        for (const auto& e : shape->path().elements())
            for (const auto& p : e.points)
                if (!finite(p)) return false;
    }
    // The mask is walked like any other subtree, since bad numbers there would not be found
    // through children().
    if (auto* crop = dynamic_cast<const scene::CropNode*>(&node); crop && crop->maskNode() && !allFinite(*crop->maskNode()))
        return false;
    for (const auto& child : node.children())
        if (!allFinite(*child)) return false;
    return true;
}

} // namespace orvane::testing
