/*
 * Passes both kinds of bake straight to the platform's scene functions and returns their result
 * unchanged, keeping no state between calls.
 */
#include "wallpaper/ForestSceneTextureBaker.h"

#include "platform/scene/Baker.h"

namespace orvane {

platform::scene::TexturePtr ForestSceneTextureBaker::bake(const platform::scene::Node& node,
                                                          const platform::scene::Rect& rect, double scale) const {
    // The full qualification matters: a plain bake here would find this member and call itself.
    return platform::scene::bake(node, rect, scale);
}

platform::scene::TexturePtr ForestSceneTextureBaker::bake(const std::vector<const platform::scene::Node*>& nodes,
                                                          const platform::scene::Rect& rect, double scale) const {
    return platform::scene::bake(nodes, rect, scale);
}

} // namespace orvane
