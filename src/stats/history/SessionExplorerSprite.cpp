#include "stats/history/SessionExplorerParts.h"

#include "wallpaper/AssetSpriteView.h"

namespace orvane::history {

using namespace platform::ui;

View treeSprite(const std::string& path, double width, double opacity) {
    // Offered no height, the image keeps its width and takes the height its proportions give.
    return View(AssetSpriteView{path, width, opacity}).fixedSize(false, true).accessibilityIdentifier(path);
}

} // namespace orvane::history
