#include "wallpaper/ForestSceneTextureBaker.h"

#include "platform/scene/Baker.h"

namespace orvane {

platform::scene::TexturePtr ForestSceneTextureBaker::bake(const platform::scene::Node& node,
                                                          const platform::scene::Rect& rect, double scale) const {
    return platform::scene::bake(node, rect, scale);
}

} // namespace orvane
